// Turns a file name taken from a scene file into a path inside the data
// folder. Scene files come from elsewhere (and from Windows), so the name is
// outside input: backslashes count as separators, and a name with a drive
// letter, an absolute path or a ".." component is cut to its last component,
// which keeps every such path inside the data folder. A name that does not
// exist as written is looked up without regard to letter case, component by
// component, since Windows-made files name their pictures in any case.
#pragma once

#include <cstddef>

// Writes dataDir (with its trailing '/') followed by the confined name into
// out. False when nothing usable is left of the name or the path does not fit;
// out then holds what fitted of the path as written, for log lines.
bool ciDataPath(const char* dataDir, const char* name, char* out, size_t outSize);

// snprintf into a path buffer; false when the result did not fit (it is then
// cut, and callers treat the path as unusable).
bool ciFormatPath(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
