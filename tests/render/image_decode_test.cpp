// SPDX-License-Identifier: MIT
// Picture decoding against the fixtures of tests/fixtures/jpeg: the size cap
// refuses huge declared pictures before anything large is allocated, pictures
// at the cap get past it, warnings that leave a complete picture are accepted,
// damaged data is refused, and CMYK, YCCK and grey pictures come out as the
// right colours. No GL here: the memory checks fork, which a process with GL
// driver threads should not do.
#include "render/CiImage.h"
#include "render/JpegFixtures.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct ChildOutcome {
    int result;
    int decoded;
    long peakGrowthKb;
};

// Reads and decodes the file in a child process. A child's peak resident size
// starts at what it holds at the fork, whatever the parent reached before, so
// the growth is what this one decoding touched.
bool decodeInChild(const std::string& path, int maxSide, ChildOutcome* outcome)
{
    return runInChild(
        [&] {
            rusage before, after;
            getrusage(RUSAGE_SELF, &before);
            CiImageResult result = IMAGE_OK;
            CiImage* image = readImageFile(path.c_str(), maxSide, &result);
            getrusage(RUSAGE_SELF, &after);
            const ChildOutcome o = {result, image != nullptr, after.ru_maxrss - before.ru_maxrss};
            freeImage(image);
            return o;
        },
        outcome);
}

// Far below what the huge pictures would take (the progressive one used to
// take 8 GB) and below the 256 MB of pixels of a picture at the cap.
// AddressSanitizer's shadow and redzones roughly double what a block takes.
const long kSmallGrowthKb = (kAddressSanitizer ? 64 : 32) * 1024;

} // namespace

TEST(ImageCap, DeclaredSizeIsCheckedBeforeAnythingLargeIsAllocated)
{
    struct Case {
        const char* file;
        int maxSide;
        CiImageResult expected;
    };
    const Case cases[] = {
        {"huge_progressive.jpg", IMAGE_MAX_SIDE, IMAGE_TOO_LARGE},  // 65407 x 63359
        {"huge_multiscan.jpg", IMAGE_MAX_SIDE, IMAGE_TOO_LARGE},    // 28681 x 29049
        {"huge_baseline.jpg", IMAGE_MAX_SIDE, IMAGE_TOO_LARGE},     // 23305 x 56351
        {"wide_8193x16.jpg", IMAGE_MAX_SIDE, IMAGE_TOO_LARGE},      // one side over, few pixels
        {"wide_8193x16.jpg", 65536, IMAGE_TOO_LARGE},               // callers cannot raise the cap
        // 8192 x 8192 passes the cap: it fails for its missing data, and
        // decoding stops there instead of filling the whole picture. The
        // progressive one also shows libjpeg's memory limit leaves room for
        // every coefficient of a picture at the cap.
        {"limit_baseline.jpg", IMAGE_MAX_SIDE, IMAGE_DAMAGED},
        {"limit_progressive.jpg", IMAGE_MAX_SIDE, IMAGE_DAMAGED},
        // A smaller GL limit is honoured, to the pixel.
        {"limit_baseline.jpg", 8191, IMAGE_TOO_LARGE},
        {"quadrants.jpg", 16, IMAGE_OK},
        {"quadrants.jpg", 15, IMAGE_TOO_LARGE},
    };
    for (const Case& c : cases) {
        ChildOutcome outcome = {};
        ASSERT_TRUE(decodeInChild(jpegFixture(c.file), c.maxSide, &outcome)) << c.file;
        EXPECT_EQ(outcome.result, c.expected) << c.file << " limit " << c.maxSide;
        EXPECT_EQ(outcome.decoded != 0, c.expected == IMAGE_OK) << c.file;
        EXPECT_LT(outcome.peakGrowthKb, kSmallGrowthKb) << c.file;
    }
}

TEST(ImageDecode, EveryColourSpaceComesOutAsBlueGreenRed)
{
    struct Rgb {
        int r, g, b;
    };
    // Quadrants top-left, top-right, bottom-left, bottom-right. The CMYK
    // pictures hold the inks of these colours: (191, 95, 0) is no cyan, half
    // magenta, full yellow and a quarter black.
    const Rgb colours[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {191, 95, 0}};
    const Rgb greys[4] = {{255, 255, 255}, {0, 0, 0}, {128, 128, 128}, {64, 64, 64}};
    struct Case {
        const char* file;
        const Rgb* expected;
    };
    const Case cases[] = {
        {"quadrants.jpg", colours},
        {"grey.jpg", greys},
        {"cmyk_adobe.jpg", colours},  // stored inverted, with Adobe's marker
        {"ycck_adobe.jpg", colours},
        {"cmyk_plain.jpg", colours},  // ink amounts as they are
        // Complete pictures that come with a warning or an odd marker.
        {"bad_icc.jpg", colours},
        {"adobe_transform.jpg", colours},
        {"jfif_major.jpg", colours},
        {"stray_bytes.jpg", colours},
    };
    for (const Case& c : cases) {
        CiImageResult result = IMAGE_UNREADABLE;
        CiImage* image = readImageFile(jpegFixture(c.file).c_str(), IMAGE_MAX_SIDE, &result);
        EXPECT_EQ(result, IMAGE_OK) << c.file;
        if (!image) {
            ADD_FAILURE() << c.file << " did not decode";
            continue;
        }
        EXPECT_EQ(image->width, 16) << c.file;
        EXPECT_EQ(image->height, 16) << c.file;
        const int centres[4][2] = {{4, 4}, {12, 4}, {4, 12}, {12, 12}};
        for (int q = 0; q < 4; ++q) {
            const unsigned char* p = image->pixels + (centres[q][1] * 16 + centres[q][0]) * 4;
            EXPECT_NEAR(p[2], c.expected[q].r, 4) << c.file << " quadrant " << q;
            EXPECT_NEAR(p[1], c.expected[q].g, 4) << c.file << " quadrant " << q;
            EXPECT_NEAR(p[0], c.expected[q].b, 4) << c.file << " quadrant " << q;
        }
        freeImage(image);
    }
}

TEST(ImageDecode, DamagedOrUnreadableInputGivesNoPicture)
{
    const std::vector<unsigned char> garbage(300, 0x5A);
    CiImageResult result = IMAGE_OK;
    EXPECT_EQ(decodeImage(garbage.data(), garbage.size(), IMAGE_MAX_SIDE, &result), nullptr);
    EXPECT_EQ(result, IMAGE_UNREADABLE);
    result = IMAGE_OK;
    EXPECT_EQ(decodeImage(nullptr, 0, IMAGE_MAX_SIDE, &result), nullptr);
    EXPECT_EQ(result, IMAGE_UNREADABLE);

    struct Case {
        const char* file;
        CiImageResult expected;
    };
    const Case cases[] = {
        {"truncated.jpg", IMAGE_DAMAGED},    // cut in the middle of its scan
        {"bad_restart.jpg", IMAGE_DAMAGED},  // a restart marker out of sequence
        {"missing.jpg", IMAGE_UNREADABLE},
    };
    for (const Case& c : cases) {
        result = IMAGE_OK;
        EXPECT_EQ(readImageFile(jpegFixture(c.file).c_str(), IMAGE_MAX_SIDE, &result), nullptr) << c.file;
        EXPECT_EQ(result, c.expected) << c.file;
    }
}
