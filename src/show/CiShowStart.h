// SPDX-License-Identifier: MIT
// The show as it stands right after the start-up, kept so that a seek can go
// back to the beginning and replay from there without loading anything again.
// It keeps a byte copy of everything that a frame moves: the timeline and the
// scene programs' animated values, the shared random generator, the clock,
// the renderer with its effect objects, and every scene with its cameras and
// their tracks. None of these objects allocates or frees memory while frames
// are made, so putting the bytes back restores each one exactly; the texture
// manager (screenshot numbering), the input, the music and the log are not
// part of it.
#pragma once

#include <cstddef>
#include <vector>

class CiShowStart {
public:
    CiShowStart();
    ~CiShowStart();

    // Copies the state of the show's objects as they are now.
    void save();
    // Puts the copied state back; false when nothing was saved.
    bool restore();

private:
    struct Piece {
        void* m_pWhere;
        size_t m_size;
        size_t m_offset;  // into m_bytes
    };
    void keep(void* where, size_t size);

    std::vector<Piece> m_pieces;
    std::vector<unsigned char> m_bytes;
};

extern CiShowStart* g_pShowStart;
