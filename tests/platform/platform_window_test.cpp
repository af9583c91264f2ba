// SPDX-License-Identifier: MIT
// Which SDL video drivers the program asks for, from the environment it finds.
#include "platform/PlatWindow.h"

#include <gtest/gtest.h>

#include <string>

// Feeds sets of three environment values to the driver choice, where null stands for an unset
// variable and "" for one set but empty. In the rows, a Wayland display name or the session type
// "wayland" asks for wayland, a non-empty DISPLAY adds x11 after it, and with none of these the
// answer is null.
TEST(PlatformWindow, NativeWaylandFirstInAWaylandSession)
{
    struct Case {
        const char* display;
        const char* waylandDisplay;
        const char* sessionType;
        const char* order;  // null: no display at all
    };
    const Case cases[] = {
        {":0", nullptr, nullptr, "x11"},
        {":0", "", "x11", "x11"},
        {":0", "wayland-0", nullptr, "wayland,x11"},
        {":0", "wayland-0", "x11", "wayland,x11"},
        {":0", nullptr, "wayland", "wayland,x11"},
        {nullptr, "wayland-1", nullptr, "wayland"},
        {"", nullptr, "wayland", "wayland"},
        {nullptr, nullptr, nullptr, nullptr},
        {"", "", "tty", nullptr},
    };
    for (const Case& c : cases) {
        const char* order = plat::videoDriverOrder(c.display, c.waylandDisplay, c.sessionType);
        // Null is replaced by "(unset)" because appending a null pointer to a std::string is
        // undefined.
        SCOPED_TRACE(std::string("DISPLAY=") + (c.display ? c.display : "(unset)") + " WAYLAND_DISPLAY=" +
                     (c.waylandDisplay ? c.waylandDisplay : "(unset)") + " XDG_SESSION_TYPE=" +
                     (c.sessionType ? c.sessionType : "(unset)"));
        if (!c.order)
            EXPECT_EQ(order, nullptr);
        else
            EXPECT_STREQ(order ? order : "(null)", c.order);
    }
}
