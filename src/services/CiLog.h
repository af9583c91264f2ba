// SPDX-License-Identifier: MIT
// The process-wide log writer. Off unless switched on (--log); when on, every
// line is appended to LogFile.txt with its own open-append-close, so a line is
// on disk as soon as write returns. Also lends m_text, a scratch buffer in
// which other objects build file paths.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <ctime>

class CiLog {
public:
    CiLog();
    ~CiLog();

    void open();
    void write(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void vwrite(const char* format, va_list args);
    void close();

    bool m_enabled;
    bool m_timestamps;
    char m_text[256];
    char m_fileName[256];
    FILE* m_file;
    struct tm* m_pTime;
};

// Set once the "Logging Error" box has been shown: the show starts again after
// every full-screen toggle, and one box is enough for the whole run.
extern bool g_logErrorShown;

// Writes one line through log when there is one: an object whose creator gave
// it no log writer stays silent instead of failing.
void ciLogLine(CiLog* log, const char* format, ...) __attribute__((format(printf, 2, 3)));
