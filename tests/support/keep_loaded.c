// SPDX-License-Identifier: MIT
/* Preloaded into sanitizer runs (LD_PRELOAD, after the sanitizer runtime):
 * dlclose does nothing, so shared libraries stay mapped until the process
 * ends. The GL driver is unloaded when its display closes, before
 * LeakSanitizer looks at what is left; with its code gone the stacks of its
 * allocations cannot be named and so cannot be told apart from ours. */
int dlclose(void* handle)
{
    (void)handle;
    return 0;
}
