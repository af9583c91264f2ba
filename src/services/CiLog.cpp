// SPDX-License-Identifier: MIT
#include "services/CiLog.h"

#include "platform/PlatMessageBox.h"

#include <cstdarg>
#include <cstring>

// Formats messages and appends them to a text file through vwrite, which both write and ciLogLine
// feed. The caller sets m_enabled before open, which empties the file and writes the start line;
// close adds the end line. A failed open clears m_enabled, so later writes return at once.
bool g_logErrorShown = false;

CiLog::CiLog()
    : m_enabled(false), m_timestamps(true), m_file(nullptr), m_pTime(nullptr)
{
    m_text[0] = '\0';
    std::snprintf(m_fileName, sizeof(m_fileName), "%s", "LogFile.txt");
}

CiLog::~CiLog()
{
    delete m_pTime;
}

void CiLog::open()
{
    if (!m_pTime)
        m_pTime = new struct tm();
    if (!m_enabled)
        return;
    // Mode "w" discards the previous contents and shows that the file can be created; it is closed
    // again below because vwrite reopens it for each message.
    m_file = std::fopen(m_fileName, "w");
    if (!m_file) {
        m_enabled = false;
        if (g_logErrorShown)
            return;
        g_logErrorShown = true;
        plat::showMessageBox("Can\xC2\xB4t Start Logging System !\n\nBe sure to start from Hard Disk\n"
                             "and remove Write-Protection from the Folder...",
                             "Logging Error", plat::BoxIcon::Error);
        return;
    }
    std::fclose(m_file);
    m_file = nullptr;
    write("***** START *****");
}

void CiLog::write(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vwrite(format, args);
    va_end(args);
}

void CiLog::vwrite(const char* format, va_list args)
{
    if (!m_enabled)
        return;
    m_file = std::fopen(m_fileName, "a");
    if (!m_file)
        return;
    // Longer messages are cut at the buffer's end instead of overrunning it.
    char message[4096];
    std::memset(message, 0, sizeof(message));
    std::vsnprintf(message, sizeof(message), format, args);
    if (m_timestamps) {
        std::time_t now = std::time(nullptr);
        struct tm local;
        localtime_r(&now, &local);
        if (m_pTime)
            *m_pTime = local;
        // tm_mon counts from 0 and tm_year from 1900, so values 2 and 124 print as 03 and 2024.
        std::fprintf(m_file, "[%02i.%02i.%i - %02i:%02i:%02i] %s\n", local.tm_mday, local.tm_mon + 1,
                     local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, message);
    } else {
        std::fprintf(m_file, "%s\n", message);
    }
    std::fclose(m_file);
    m_file = nullptr;
}

void CiLog::close()
{
    if (m_enabled)
        write("***** END *****");
    // Deleted only after the end line, because vwrite stores its time there; the null pointer then
    // makes the destructor's delete a no-op.
    delete m_pTime;
    m_pTime = nullptr;
}

void ciLogLine(CiLog* log, const char* format, ...)
{
    if (!log)
        return;
    va_list args;
    va_start(args, format);
    log->vwrite(format, args);
    va_end(args);
}
