# SPDX-License-Identifier: MIT
# The hardening Debian builds its packages with (dpkg-buildflags with
# hardening=+all): stack protector and clash protection, control-flow
# protection, checked string and memory functions, format-string checks,
# position-independent executables (the compiler's default on Debian), and
# read-only relocations resolved at start (-z relro -z now). Included from the
# top-level CMakeLists.txt before any target is made, so the program, the
# tools and the tests all run the same hardened code.
#
# Left out in the checked builds: the sanitizers bring their own checks of
# the same functions and stack, and _FORTIFY_SOURCE only misleads them.
if(OSTRAVELLE_SANITIZE OR OSTRAVELLE_FUZZ)
  return()
endif()

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat -Werror=format-security)
# Control-flow protection exists on x86 only.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  add_compile_options(-fcf-protection)
endif()
# _FORTIFY_SOURCE needs the optimiser (the compiler warns without it).
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
add_link_options(-Wl,-z,relro -Wl,-z,now)
