#include "app/Demo.h"

#include "services/CiSound.h"

#include <GL/gl.h>

// Until the scene programs exist: a clear whose colour follows the music.
void renderFrame()
{
    int ms = g_pSound ? g_pSound->getTimeMs() : 0;
    float phase = static_cast<float>(ms % 4000) / 4000.0f;
    glClearColor(phase, 0.2f, 1.0f - phase, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
