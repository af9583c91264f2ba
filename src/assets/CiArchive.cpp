/*
 * Runs lsar and unar as child processes and turns their output into one checked block of memory.
 * extractArchiveEntry gets the JSON listing through runTool, has Listing turn it into maps of
 * scalar fields, and picks the first plain file with the wanted name. The size listed there caps
 * what unar may write, and the listed CRC-32 decides whether the bytes are accepted. For a keyed
 * checksum the computed CRC first goes through rar5HashKey and rar5ConvertCrc, which rest on
 * hmacSha256 and Sha256. The caller's outputs are cleared at the start and filled only after the
 * last check.
 */
#include "assets/CiArchive.h"

#include "services/CiLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

// Handed to posix_spawnp, so the tools run with this process's environment.
extern char** environ;

namespace {

const char kTag[] = "XRAR:";
// Scene files are a few megabytes; anything near this is not one of ours.
const uint64_t kMaxEntrySize = 256ull * 1024 * 1024;
// Bounds the memory a listing can take, since runTool collects it whole before parsing starts.
const size_t kMaxListingSize = 16u * 1024 * 1024;
// Applies to each tool run on its own, so a slow listing does not use up the time for unpacking.
const int kToolTimeoutMs = 60000;

// ---------------------------------------------------------------- tools

long long nowMs()
{
    timespec ts;
    // The monotonic clock does not jump when the system time is set, so a deadline built on it
    // stays right.
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Runs argv[0] (looked up in PATH) with stdin and stderr on /dev/null and
// collects its standard output. False when it cannot be started, writes more
// than maxBytes, runs longer than timeoutMs, or does not exit with status 0.
bool runTool(const std::vector<std::string>& args, size_t maxBytes, int timeoutMs, std::string& out,
             std::string& why)
{
    out.clear();
    int pipeFds[2];
    // Close-on-exec keeps the pipe's own two descriptors out of the started tool; the copy that
    // dup2 puts on descriptor 1 does not carry the flag and stays open there.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        why = "no pipe";
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that tries to read standard input gets end of file at once instead of waiting for
    // someone to type.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<char*> argv;
    // The pointers refer to the strings in args, which outlive the spawn call. The final null
    // marks the end of the list for posix_spawnp.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its copy of the write end: while it is open, the read below would not
    // see end of file after the tool exits, and the loop would run to the deadline.
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        why = std::string("cannot start ") + args[0];
        return false;
    }

    bool ok = true;
    // One deadline covers the whole output, so a tool that trickles out bytes cannot extend its
    // time.
    const long long deadline = nowMs() + timeoutMs;
    char buffer[65536];
    for (;;) {
        const long long left = deadline - nowMs();
        if (left <= 0) {
            why = args[0] + " took too long";
            ok = false;
            break;
        }
        pollfd pfd{pipeFds[0], POLLIN, 0};
        const int ready = poll(&pfd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;  // the deadline check above ends the wait
        const ssize_t n = read(pipeFds[0], buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that every write end of the pipe is closed, which is the normal way out of the
        // loop.
        if (n <= 0)
            break;
        // Tested before appending, so out stays within maxBytes. Exactly maxBytes is allowed: with
        // a limit of 100, the 101st byte ends the run.
        if (out.size() + static_cast<size_t>(n) > maxBytes) {
            why = args[0] + " wrote more than expected";
            ok = false;
            break;
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    // Closed before the wait, so a tool still writing gets an error or SIGPIPE rather than
    // blocking on a full pipe that nobody reads.
    close(pipeFds[0]);
    if (!ok)
        kill(pid, SIGKILL);
    int status = 0;
    // Reaps the child on success and on failure alike, so that no zombie is left; a wait
    // interrupted by a signal is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The status is judged only when nothing failed earlier. A killed tool also ends badly, and
    // without the test of ok its "took too long" would be replaced by "failed".
    if (ok && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        why = args[0] + " failed";
        ok = false;
    }
    return ok;
}

// ---------------------------------------------------------------- listing

// A top-level field of a listed entry: a number, or a string kept as its code
// points (binary values such as salts are strings of code points below 256).
struct Field {
    // Tells which of the two members below holds the value, so it has to be tested before either
    // is used.
    bool isNumber = false;
    double number = 0.0;
    std::vector<uint32_t> text;
};
using Entry = std::map<std::string, Field>;

// Encodes code points as UTF-8 so that keys and names can be compared with ordinary byte strings.
// U+00E9 becomes C3 A9: 0xC0 | 3, then 0x80 | 0x29.
std::string utf8(const std::vector<uint32_t>& cps)
{
    std::string s;
    for (uint32_t c : cps) {
        if (c < 0x80) {
            s += static_cast<char>(c);
        } else if (c < 0x800) {
            s += static_cast<char>(0xC0 | (c >> 6));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += static_cast<char>(0xE0 | (c >> 12));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            s += static_cast<char>(0xF0 | (c >> 18));
            s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// Just enough JSON for lsar's listing: the entries of "lsarContents" with
// their scalar fields; nested values are parsed and dropped.
class Listing {
public:
    // Keeps a reference to the text, which must therefore outlive the parser.
    explicit Listing(const std::string& text) : m_s(text) {}

    // The top level must be an object; members other than "lsarContents" are checked for form and
    // dropped. When parsing fails partway, entries may already hold some items, so they count only
    // after a true result.
    bool parse(std::vector<Entry>& entries)
    {
        skipSpace();
        return list('{', '}', [&] {
            std::vector<uint32_t> key;
            if (!memberName(key))
                return false;
            skipSpace();
            if (utf8(key) == "lsarContents")
                return contents(entries);
            return skipValue(0);
        });
    }

private:
    // One bracketed list: open, elements separated by commas, close, with
    // space allowed around each; element() reads one element from its first
    // character.
    template <typename Element>
    bool list(char open, char close, Element element)
    {
        if (!consume(open))
            return false;
        skipSpace();
        // An empty list has to be caught before the loop, because element() would fail on the
        // closing character. After a comma an element is required, so "[1,]" is refused.
        if (consume(close))
            return true;
        for (;;) {
            skipSpace();
            if (!element())
                return false;
            skipSpace();
            if (consume(close))
                return true;
            if (!consume(','))
                return false;
        }
    }

    // A member's name and its colon.
    bool memberName(std::vector<uint32_t>& key)
    {
        if (!string(key))
            return false;
        skipSpace();
        return consume(':');
    }

    // Each element must be an object; anything else makes the whole listing fail.
    bool contents(std::vector<Entry>& entries)
    {
        return list('[', ']', [&] {
            Entry entry;
            if (!object(entry))
                return false;
            entries.push_back(entry);
            return true;
        });
    }

    bool object(Entry& entry)
    {
        return list('{', '}', [&] {
            std::vector<uint32_t> key;
            if (!memberName(key))
                return false;
            skipSpace();
            Field field;
            // The first character decides the kind. Strings and numbers are stored, a later one
            // replacing an earlier one of the same name; true, false, null and nested values are
            // passed over, so a lookup of such a member finds nothing from it.
            if (peek() == '"') {
                if (!string(field.text))
                    return false;
                entry[utf8(key)] = field;
            } else if (peek() == '-' || (peek() >= '0' && peek() <= '9')) {
                if (!number(field.number))
                    return false;
                field.isNumber = true;
                entry[utf8(key)] = field;
            } else if (!skipValue(0)) {
                return false;
            }
            return true;
        });
    }

    bool skipValue(int depth)
    {
        // Each nested list adds a level of recursion, so the limit makes a very deep listing fail
        // to parse instead of using up the stack.
        if (depth > 64)
            return false;
        skipSpace();
        const char c = peek();
        if (c == '"') {
            std::vector<uint32_t> ignored;
            return string(ignored);
        }
        if (c == '{' || c == '[') {
            // One element reader serves both kinds of list: in an object a name and colon come
            // before the value, in an array the value stands alone.
            return list(c, c == '{' ? '}' : ']', [&] {
                if (c == '{') {
                    std::vector<uint32_t> key;
                    if (!memberName(key))
                        return false;
                }
                return skipValue(depth + 1);
            });
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            double ignored;
            return number(ignored);
        }
        for (const char* word : {"true", "false", "null"}) {
            const size_t n = std::strlen(word);
            // compare stops at the end of the text, so a word cut short there is a mismatch. It
            // needs m_pos <= m_s.size(), which every step forward in this class keeps.
            if (m_s.compare(m_pos, n, word) == 0) {
                m_pos += n;
                return true;
            }
        }
        return false;
    }

    bool number(double& value)
    {
        // strtod stops at the terminating NUL that c_str() provides, so it cannot run past the
        // text; end shows how many characters it used.
        const char* start = m_s.c_str() + m_pos;
        char* end = nullptr;
        value = std::strtod(start, &end);
        if (end == start)
            return false;
        m_pos += static_cast<size_t>(end - start);
        return true;
    }

    bool hex4(uint32_t& value)
    {
        // The length is checked once for all four digits, so the loop can index without further
        // tests. Each digit shifts the earlier ones up by four bits: "00e9" gives 0xE9.
        if (m_pos + 4 > m_s.size())
            return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = m_s[m_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // Reads from the opening quote through the closing one and appends code points, not bytes.
    // Text that ends before the closing quote gives false.
    bool string(std::vector<uint32_t>& out)
    {
        if (!consume('"'))
            return false;
        while (m_pos < m_s.size()) {
            const unsigned char c = static_cast<unsigned char>(m_s[m_pos++]);
            if (c == '"')
                return true;
            if (c == '\\') {
                if (m_pos >= m_s.size())
                    return false;
                const char e = m_s[m_pos++];
                switch (e) {
                case '"': out.push_back('"'); break;
                case '\\': out.push_back('\\'); break;
                case '/': out.push_back('/'); break;
                case 'b': out.push_back('\b'); break;
                case 'f': out.push_back('\f'); break;
                case 'n': out.push_back('\n'); break;
                case 'r': out.push_back('\r'); break;
                case 't': out.push_back('\t'); break;
                case 'u': {
                    uint32_t cp;
                    if (!hex4(cp))
                        return false;
                    if (cp >= 0xD800 && cp < 0xDC00 && m_s.compare(m_pos, 2, "\\u") == 0) {
                        m_pos += 2;
                        uint32_t low;
                        if (!hex4(low))
                            return false;
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    out.push_back(cp);
                    break;
                }
                default:
                    return false;
                }
            } else if (c < 0x80) {
                out.push_back(c);
            } else {
                // Raw UTF-8 sequence.
                int extra = (c >= 0xF0) ? 3 : (c >= 0xE0) ? 2 : 1;
                // The mask strips the length bits from the first byte: 0x1F, 0x0F or 0x07 for one,
                // two or three further bytes, each of which adds six bits. C3 A9 gives (3 << 6) |
                // 0x29 = 0xE9.
                uint32_t cp = c & (0x3F >> extra);
                for (int i = 0; i < extra && m_pos < m_s.size(); ++i)
                    cp = (cp << 6) | (static_cast<unsigned char>(m_s[m_pos++]) & 0x3F);
                out.push_back(cp);
            }
        }
        return false;
    }

    // At the end of the text this gives NUL, which matches none of the characters the parser looks
    // for, so its callers need no bounds check of their own.
    char peek() const { return m_pos < m_s.size() ? m_s[m_pos] : '\0'; }
    bool consume(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    void skipSpace()
    {
        while (m_pos < m_s.size() && (m_s[m_pos] == ' ' || m_s[m_pos] == '\n' || m_s[m_pos] == '\r' || m_s[m_pos] == '\t'))
            ++m_pos;
    }

    const std::string& m_s;
    size_t m_pos = 0;
};

// ---------------------------------------------------------------- checksums

// SHA-256, HMAC and PBKDF2: RAR5 archives with encrypted headers or data list
// each entry's CRC-32 passed through an HMAC keyed from the pass phrase, so
// the plain CRC of the unpacked bytes must be converted the same way before
// it can be compared.
struct Sha256 {
    uint32_t h[8];
    unsigned char block[64];
    // Bytes waiting in block. It is below 64 between calls, because update compresses a block as
    // soon as it is full.
    size_t used = 0;
    uint64_t length = 0;

    Sha256()
    {
        const uint32_t init[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                  0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
        std::memcpy(h, init, sizeof(h));
    }

    static uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

    // Mixes one 64-byte block into h; p must point to at least that many bytes.
    void compress(const unsigned char* p)
    {
        static const uint32_t k[64] = {
            0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
            0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
            0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
            0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
            0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
            0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
            0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
            0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};
        uint32_t w[64];
        for (int i = 0; i < 16; ++i)
            w[i] = (uint32_t(p[4 * i]) << 24) | (uint32_t(p[4 * i + 1]) << 16) | (uint32_t(p[4 * i + 2]) << 8) |
                   uint32_t(p[4 * i + 3]);
        // The first 16 words come from the block, read big-endian; the other 48 are each derived
        // from four earlier ones.
        for (int i = 16; i < 64; ++i) {
            const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], hh = h[7];
        for (int i = 0; i < 64; ++i) {
            const uint32_t t1 = hh + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + k[i] + w[i];
            const uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            hh = g;
            g = f;
            f = e;
            e = d + t1;
            d = c;
            c = b;
            b = a;
            a = t1 + t2;
        }
        // Adding the result to the old state, rather than replacing it, chains each block to all
        // those before it.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += hh;
    }

    // Takes data in pieces of any length. 100 bytes given to an empty block compress 64 and leave
    // 36 waiting.
    void update(const unsigned char* p, size_t n)
    {
        length += n;
        while (n > 0) {
            const size_t take = std::min(n, sizeof(block) - used);
            std::memcpy(block + used, p, take);
            used += take;
            p += take;
            n -= take;
            if (used == sizeof(block)) {
                compress(block);
                used = 0;
            }
        }
    }

    void finish(unsigned char out[32])
    {
        // Taken before the padding, because update counts the padding bytes in length too.
        const uint64_t bits = length * 8;
        const unsigned char pad = 0x80;
        update(&pad, 1);
        const unsigned char zero = 0;
        // Leaves exactly eight bytes of the block for the length. With 60 bytes waiting, the 0x80
        // makes 61, three zeros complete that block and 56 more start the next one.
        while (used != 56)
            update(&zero, 1);
        unsigned char len[8];
        for (int i = 0; i < 8; ++i)
            len[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
        // These eight bytes fill the block and so trigger the last compress. The state is then
        // final, and the object cannot be used for another message.
        update(len, 8);
        for (int i = 0; i < 8; ++i)
            for (int j = 0; j < 4; ++j)
                out[4 * i + j] = static_cast<unsigned char>(h[i] >> (24 - 8 * j));
    }
};

void hmacSha256(const unsigned char* key, size_t keyLen, const unsigned char* msg, size_t msgLen,
                unsigned char out[32])
{
    // Starts as zeros because the key must fill 64 bytes: a shorter key is padded by them, and a
    // longer one is replaced by its 32-byte hash followed by zeros.
    unsigned char k[64] = {};
    if (keyLen > 64) {
        Sha256 s;
        s.update(key, keyLen);
        s.finish(k);
    } else {
        std::memcpy(k, key, keyLen);
    }
    unsigned char ipad[64], opad[64];
    for (int i = 0; i < 64; ++i) {
        ipad[i] = k[i] ^ 0x36;
        opad[i] = k[i] ^ 0x5c;
    }
    unsigned char inner[32];
    // The inner hash covers ipad and the message, the outer one opad and the inner result.
    Sha256 a;
    a.update(ipad, 64);
    a.update(msg, msgLen);
    a.finish(inner);
    Sha256 b;
    b.update(opad, 64);
    b.update(inner, 32);
    b.finish(out);
}

// The hash key of a RAR5 archive: the PBKDF2-HMAC-SHA256 chain of the pass
// phrase and salt, taken 16 rounds after the data key.
void rar5HashKey(const std::string& pass, const std::vector<unsigned char>& salt, int strength,
                 unsigned char key[32])
{
    std::vector<unsigned char> first(salt);
    // PBKDF2 appends the big-endian block number to the salt. Block 1 alone yields the 32 bytes
    // wanted, so no further block is computed.
    first.insert(first.end(), {0, 0, 0, 1});
    const unsigned char* p = reinterpret_cast<const unsigned char*>(pass.data());
    unsigned char u[32], acc[32];
    hmacSha256(p, pass.size(), first.data(), first.size(), u);
    std::memcpy(acc, u, 32);
    // The first round is already done above, hence the -1. Strength 15 makes 32767 + 16 = 32783
    // passes here and 32784 rounds in all. The caller must keep strength within 0..24, as the
    // shift needs a valid count and each step doubles the work.
    const long rounds = (1L << strength) - 1 + 16;
    for (long r = 0; r < rounds; ++r) {
        unsigned char next[32];
        hmacSha256(p, pass.size(), u, 32, next);
        std::memcpy(u, next, 32);
        for (int i = 0; i < 32; ++i)
            acc[i] ^= u[i];
    }
    std::memcpy(key, acc, 32);
}

// Hashes the CRC as four little-endian bytes, then folds the 32-byte digest to 32 bits by XORing
// its eight little-endian words; byte 5, for example, lands at shift 8.
uint32_t rar5ConvertCrc(uint32_t crc, const unsigned char key[32])
{
    unsigned char raw[4] = {static_cast<unsigned char>(crc), static_cast<unsigned char>(crc >> 8),
                            static_cast<unsigned char>(crc >> 16), static_cast<unsigned char>(crc >> 24)};
    unsigned char digest[32];
    hmacSha256(key, 32, raw, 4, digest);
    uint32_t value = 0;
    for (int i = 0; i < 32; ++i)
        value ^= static_cast<uint32_t>(digest[i]) << ((i & 3) * 8);
    return value;
}

// False both for a missing field and for one that holds a string. value is then left alone, so a
// caller's starting value of -1 survives to fail its range check.
bool numberField(const Entry& e, const char* name, double& value)
{
    auto it = e.find(name);
    if (it == e.end() || !it->second.isNumber)
        return false;
    value = it->second.number;
    return true;
}

// Only logs; callers return 0 themselves. It names the archive path as the caller gave it, without
// any "./" put in front.
void fail(CiLog* pLog, const char* entryName, const char* archivePath, const std::string& why)
{
    if (pLog)
        pLog->write("%s cannot unpack '%s' from '%s': %s", kTag, entryName, archivePath, why.c_str());
}

} // namespace

unsigned int ciCrc32(const unsigned char* data, unsigned long size)
{
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        // Each entry is the effect of shifting one byte through the bit-reversed polynomial. The
        // table is built on the first call and kept for later ones.
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // Starting from all ones and inverting at the end are part of this CRC's definition. An empty
    // block gives 0, and "123456789" gives 0xCBF43926.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned long i = 0; i < size; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

const char* ciArchivePassphrase()
{
    // A variable that is set but empty still counts as set. The returned text belongs to the
    // environment or the program, so the caller must not free it.
    const char* value = std::getenv("OSTRAVELLE_ARCHIVE_PASSPHRASE");
    return value ? value : "qeltrvix";
}

int extractArchiveEntry(unsigned char** ppData, unsigned int* pSize, const char* entryName,
                        const char* archivePath, const char* passphrase, CiLog* pLog)
{
    *ppData = nullptr;
    *pSize = 0;
    if (!entryName || !archivePath || !passphrase)
        return 0;
    // A path that starts with '-' must not read as an option.
    std::string archive(archivePath);
    if (!archive.empty() && archive[0] == '-')
        archive = "./" + archive;
    // Testing first gives a missing or unreadable archive its own message instead of a general
    // tool failure.
    if (access(archive.c_str(), R_OK) != 0) {
        fail(pLog, entryName, archivePath, "no such archive");
        return 0;
    }

    std::string listing, why;
    if (!runTool({"lsar", "-j", "-p", passphrase, "--", archive}, kMaxListingSize, kToolTimeoutMs, listing, why)) {
        fail(pLog, entryName, archivePath, why);
        return 0;
    }
    std::vector<Entry> entries;
    if (!Listing(listing).parse(entries)) {
        fail(pLog, entryName, archivePath, "unreadable listing");
        return 0;
    }
    // Points into entries, which must not change from here on while found is in use.
    const Entry* found = nullptr;
    for (const Entry& e : entries) {
        auto name = e.find("XADFileName");
        if (name == e.end() || name->second.isNumber || utf8(name->second.text) != entryName)
            continue;
        // An entry without these flags counts as a plain file; flag is read only after numberField
        // has filled it.
        double flag = 0;
        if ((numberField(e, "XADIsDirectory", flag) && flag != 0) || (numberField(e, "XADIsLink", flag) && flag != 0))
            continue;
        found = &e;
        break;
    }
    if (!found) {
        fail(pLog, entryName, archivePath, "no such entry");
        return 0;
    }
    double index = -1, size = -1, crc = -1;
    // Must run before the test below: when the RAR5 field exists it fills crc, and RARCRC32 is
    // then not looked up.
    const bool rar5 = numberField(*found, "RAR5CRC32", crc);
    if (!numberField(*found, "XADIndex", index) || !numberField(*found, "XADFileSize", size) ||
        (!rar5 && !numberField(*found, "RARCRC32", crc)) || index < 0 || size < 0 || crc < 0 ||
        size > static_cast<double>(kMaxEntrySize)) {
        fail(pLog, entryName, archivePath, "entry without usable size or checksum");
        return 0;
    }
    // The range test above makes this conversion valid, and its limit of 268,435,456 bytes also
    // lets the size fit the 32-bit *pSize.
    const uint64_t expectedSize = static_cast<uint64_t>(size);
    uint32_t expectedCrc = static_cast<uint32_t>(crc);

    std::string data;
    // The entry is chosen by index, so special characters in its name play no part. Passing the
    // listed size as the limit stops unar as soon as it writes one byte too many.
    if (!runTool({"unar", "-o", "-", "-p", passphrase, "-nr", "-i", "--", archive,
                  std::to_string(static_cast<long long>(index))},
                 static_cast<size_t>(expectedSize), kToolTimeoutMs, data, why)) {
        fail(pLog, entryName, archivePath, why);
        return 0;
    }
    // Longer output was already refused by runTool, so this catches output that is too short: for
    // a listed size of 100, 99 bytes end here.
    if (data.size() != expectedSize) {
        fail(pLog, entryName, archivePath, "wrong size (wrong pass phrase?)");
        return 0;
    }
    uint32_t actualCrc = ciCrc32(reinterpret_cast<const unsigned char*>(data.data()), data.size());
    double encrypted = 0;
    // Without this flag the listed value is compared with the plain CRC as it is.
    if (rar5 && numberField(*found, "RAR5ChecksumsAreEncrypted", encrypted) && encrypted != 0) {
        double strength = -1;
        auto salt = found->find("RAR5EncryptionSalt");
        if (!numberField(*found, "RAR5EncryptionStrength", strength) || strength < 0 || strength > 24 ||
            salt == found->end() || salt->second.isNumber) {
            fail(pLog, entryName, archivePath, "entry without usable checksum key");
            return 0;
        }
        std::vector<unsigned char> saltBytes;
        // The listing carries the salt as a string with one code point per byte, so each is
        // narrowed back to a byte.
        for (uint32_t c : salt->second.text)
            saltBytes.push_back(static_cast<unsigned char>(c));
        unsigned char key[32];
        rar5HashKey(passphrase, saltBytes, static_cast<int>(strength), key);
        // The listed value cannot be turned back into a plain CRC, so the computed one is
        // converted to the listed form instead.
        actualCrc = rar5ConvertCrc(actualCrc, key);
    }
    if (actualCrc != expectedCrc) {
        fail(pLog, entryName, archivePath, "checksum mismatch (wrong pass phrase or damaged archive)");
        return 0;
    }
    // Asks for at least one byte, because malloc(0) may return null and an empty entry would then
    // be reported as out of memory.
    unsigned char* buffer = static_cast<unsigned char*>(std::malloc(data.size() ? data.size() : 1));
    if (!buffer) {
        fail(pLog, entryName, archivePath, "out of memory");
        return 0;
    }
    std::memcpy(buffer, data.data(), data.size());
    *ppData = buffer;
    *pSize = static_cast<unsigned int>(data.size());
    return 1;
}
