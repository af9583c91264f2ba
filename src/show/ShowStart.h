// SPDX-License-Identifier: MIT
// The show as it stands right after the start-up, kept so that a seek can go
// back to the beginning and replay from there without loading anything again.
// It keeps a byte copy of everything that a frame moves: the timeline and the
// scene programs' animated values, the shared random generator, the clock,
// the renderer with its effect objects, and every scene with its cameras and
// their tracks. None of these objects allocates or frees memory while frames
// are made, so putting the bytes back restores each one exactly; the texture
// manager (screenshot numbering), the input, the music and the log are not
// part of it. The list is kept by hand; tests/show/show_state_test.cpp fails
// when a frame changes a process-wide variable outside it, or when a replay
// from the same saved state does not give the same frames.
#pragma once

#include <cstddef>
#include <vector>

class ShowStart {
public:
    ShowStart();
    ~ShowStart();

    // Copies the state of the show's objects as they are now.
    void save();
    // Puts the copied state back; false when nothing was saved.
    bool restore();

    // Waypoints: after a frame at music time ms the state is kept again once
    // every WAYPOINT_MS of show time, so that a seek back replays at most
    // that much. Call after each frame the show renders.
    static const int WAYPOINT_MS = 10000;
    void noteFrame(int ms);
    // Puts back the latest waypoint before targetMs, else the start; returns
    // the music time of the frame that state follows, or -1 for the start.
    int restoreBefore(int targetMs);

    // True when the bytes [where, where + size) lie inside what save() keeps.
    bool keeps(const void* where, size_t size) const;
    // The next save() leaves out the piece that starts at `where`: for the
    // check that a piece left out is noticed.
    void leaveOut(const void* where);

private:
    struct Piece {
        void* m_pWhere;
        size_t m_size;
        size_t m_offset;  // into m_bytes
    };
    void keep(void* where, size_t size);

    void gather(std::vector<unsigned char>* bytes) const;
    void scatter(const std::vector<unsigned char>& bytes) const;

    struct Waypoint {
        int m_ms;
        std::vector<unsigned char> m_bytes;
    };

    const void* m_pLeftOut;
    std::vector<Piece> m_pieces;
    std::vector<unsigned char> m_bytes;
    std::vector<Waypoint> m_waypoints;  // ascending m_ms
};

extern ShowStart* g_pShowStart;
