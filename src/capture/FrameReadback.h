// SPDX-License-Identifier: MIT
// Reading finished frames back for a capture, 4 bytes a pixel, bottom row
// first, in the driver's own byte order.
#pragma once

#include "platform/PlatGl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>
#include <cstdint>

// Frames in flight between renderer and writer: enough to ride out a slow
// frame on either side, few enough to stay small at 8K.
const int CAPTURE_RING_FRAMES = 3;

// Reads finished frames back, 4 bytes a pixel, bottom row first, into the ring.
// With pixel buffer objects the read of frame k only starts after it is
// rendered; its buffer is mapped one frame later and handed to the writer as
// it is, without a copy, and unmapped once the writer has let go of it. One
// buffer object more than the ring has slots keeps the one being read into
// apart from those the writer may still hold. Without them glReadPixels
// reads straight into the ring's own buffers.
class FrameReadback {
public:
    static const int kBuffers = CAPTURE_RING_FRAMES + 1;

    bool create(int width, int height)
    {
        m_width = width;
        m_height = height;
        m_bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        // The driver's own order reads fastest (R G B A on llvmpipe: a plain
        // copy); anything else gets B G R A.
        GLint format = 0;
        GLint type = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
        m_format = format == GL_RGBA && type == GL_UNSIGNED_BYTE ? GL_RGBA : GL_BGRA;
        if (!plat::glExtensionSupported("GL_ARB_pixel_buffer_object"))
            return false;
        m_genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(plat::glProcAddress("glGenBuffers"));
        m_deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(plat::glProcAddress("glDeleteBuffers"));
        m_bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(plat::glProcAddress("glBindBuffer"));
        m_bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(plat::glProcAddress("glBufferData"));
        m_mapBuffer = reinterpret_cast<PFNGLMAPBUFFERPROC>(plat::glProcAddress("glMapBuffer"));
        m_unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(plat::glProcAddress("glUnmapBuffer"));
        if (!m_genBuffers || !m_deleteBuffers || !m_bindBuffer || !m_bufferData || !m_mapBuffer || !m_unmapBuffer)
            return false;
        m_genBuffers(kBuffers, m_buffers);
        for (GLuint buffer : m_buffers) {
            m_bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            m_bufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(m_bytes), nullptr, GL_STREAM_READ);
        }
        // Nothing else in the show may read pixels into a buffer object.
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        m_usePbo = true;
        return true;
    }

    // Call once the writer has let go of every frame.
    void destroy()
    {
        if (!m_usePbo)
            return;
        for (int i = 0; i < kBuffers; ++i)
            unmap(i);
        m_deleteBuffers(kBuffers, m_buffers);
        m_usePbo = false;
    }

    bool usesBufferObjects() const { return m_usePbo; }
    bool readsRgba() const { return m_format == GL_RGBA; }

    // Starts the read of the current frame into the buffer object of
    // `frame`. The writer must have let go of the frame kBuffers earlier.
    void start(int64_t frame)
    {
        int index = static_cast<int>(frame % kBuffers);
        unmap(index);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
        glReadPixels(0, 0, m_width, m_height, m_format, GL_UNSIGNED_BYTE, nullptr);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    // The bytes start(frame) read, mapped until a later start reuses the buffer.
    unsigned char* finish(int64_t frame)
    {
        int index = static_cast<int>(frame % kBuffers);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
        m_mapped[index] = static_cast<unsigned char*>(m_mapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return m_mapped[index];
    }

    // Reads the current frame straight into `dest`.
    void readNow(unsigned char* dest) { glReadPixels(0, 0, m_width, m_height, m_format, GL_UNSIGNED_BYTE, dest); }

private:
    void unmap(int index)
    {
        if (!m_mapped[index])
            return;
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
        m_unmapBuffer(GL_PIXEL_PACK_BUFFER);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        m_mapped[index] = nullptr;
    }

    int m_width = 0;
    int m_height = 0;
    size_t m_bytes = 0;
    GLenum m_format = GL_BGRA;
    bool m_usePbo = false;
    GLuint m_buffers[kBuffers] = {};
    unsigned char* m_mapped[kBuffers] = {};
    PFNGLGENBUFFERSPROC m_genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC m_deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC m_bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC m_bufferData = nullptr;
    PFNGLMAPBUFFERPROC m_mapBuffer = nullptr;
    PFNGLUNMAPBUFFERPROC m_unmapBuffer = nullptr;
};

