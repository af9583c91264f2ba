// SPDX-License-Identifier: MIT
#include "platform/PlatSetupDialog.h"

#include <SDL.h>
#include <GL/gl.h>
#include <backends/imgui_impl_opengl2.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>

namespace {
// Dialog units of an 8-point dialog font, in pixels.
const float kUnitX = 1.5f;
const float kUnitY = 1.625f;

// Keeps fractions: units(20, 20) is 30 by 32.5 pixels.
ImVec2 units(float x, float y)
{
    return ImVec2(x * kUnitX, y * kUnitY);
}

// Filled in step by step by openDialogWindow. A member still at its default was never made, which
// lets closeDialogWindow clean up after a failure at any step.
struct DialogWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    GLuint iconTexture = 0;
    bool imgui = false;
};

// Takes things down in the reverse order of need: the ImGui backends before their ImGui context,
// the texture while the GL context still exists, the window last.
void closeDialogWindow(DialogWindow* dialog)
{
    if (dialog->imgui) {
        ImGui_ImplOpenGL2_Shutdown();
        ImGui_ImplSDL2_Shutdown();
        ImGui::DestroyContext();
    }
    if (dialog->iconTexture)
        glDeleteTextures(1, &dialog->iconTexture);
    if (dialog->context)
        SDL_GL_DeleteContext(dialog->context);
    if (dialog->window)
        SDL_DestroyWindow(dialog->window);
    *dialog = DialogWindow();
}

// On false the parts already made stay in `dialog`, and the caller has to pass it to
// closeDialogWindow.
bool openDialogWindow(DialogWindow* dialog, const plat::SetupDialogDesc& desc)
{
    plat::DialogLayout layout = plat::setupDialogLayout();
    SDL_DisplayMode desktop;
    int x = SDL_WINDOWPOS_CENTERED;
    int y = SDL_WINDOWPOS_CENTERED;
    // Centres on the first display: on a 1920 by 1080 desktop the 228 by 184 window goes to 846,
    // 448. If the query fails, SDL's own centring stays in force.
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        x = (desktop.w - layout.width) / 2;
        y = (desktop.h - layout.height) / 2;
    }
    // The OpenGL2 backend draws with the fixed-function pipeline, which a core profile lacks.
    // These attributes count only when set before the window and context are created.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    dialog->window = SDL_CreateWindow(desc.title, x, y, layout.width, layout.height,
                                      SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
    if (!dialog->window)
        return false;
    dialog->context = SDL_GL_CreateContext(dialog->window);
    if (!dialog->context || SDL_GL_MakeCurrent(dialog->window, dialog->context) != 0)
        return false;
    SDL_GL_SetSwapInterval(1);

    if (desc.iconRgba) {
        // The surface borrows the caller's pixels without copying them, so freeing it leaves
        // desc.iconRgba untouched.
        SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(desc.iconRgba),
                                                               desc.iconWidth, desc.iconHeight, 32,
                                                               desc.iconWidth * 4, SDL_PIXELFORMAT_ABGR8888);
        if (icon) {
            SDL_SetWindowIcon(dialog->window, icon);
            SDL_FreeSurface(icon);
        }
        glGenTextures(1, &dialog->iconTexture);
        glBindTexture(GL_TEXTURE_2D, dialog->iconTexture);
        // The default minifying filter expects mipmaps; with only level 0 uploaded the texture
        // would be incomplete and the icon would not show.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, desc.iconWidth, desc.iconHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     desc.iconRgba);
    }

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    // Set as soon as the context exists; nothing between here and the two backend Init calls
    // returns early, so closeDialogWindow can rely on all three being up.
    dialog->imgui = true;
    ImGuiIO& io = ImGui::GetIO();
    // Keeps ImGui from writing its settings and log files to the current folder.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsClassic();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.WindowBorderSize = 1.0f;
    ImGui_ImplSDL2_InitForOpenGL(dialog->window, dialog->context);
    ImGui_ImplOpenGL2_Init();
    return true;
}

// One frame of the dialog; sets *result when a button was pressed.
void drawDialog(DialogWindow* dialog, plat::SetupDialogDesc* desc, plat::DialogResult* result)
{
    plat::DialogLayout layout = plat::setupDialogLayout();
    // The backends go first: ImGui::NewFrame uses the display size, time and mouse state that they
    // supply.
    ImGui_ImplOpenGL2_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();

    // The one ImGui window covers the whole SDL window, so positions set below are also pixels of
    // that window, as the layout promises.
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(static_cast<float>(layout.width), static_cast<float>(layout.height)));
    ImGui::Begin("setup", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings);

    if (dialog->iconTexture) {
        ImGui::SetCursorPos(units(11, 14));
        ImGui::Image(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(dialog->iconTexture)), units(20, 20));
    }
    ImGui::SetCursorPos(units(40, 13));
    ImGui::TextUnformatted(desc->text);

    ImGui::SetCursorPos(units(11, 50));
    ImGui::SetNextItemWidth(69 * kUnitX);
    // An index outside the list, such as -1 for no preselection, shows an empty field instead of
    // reading past the entries.
    const char* current = desc->selected >= 0 && desc->selected < desc->entryCount ? desc->entries[desc->selected] : "";
    // ImGui hides a label from "##" on and uses it just as the widget's identity.
    if (ImGui::BeginCombo("##size", current)) {
        for (int i = 0; i < desc->entryCount; ++i) {
            bool isSelected = i == desc->selected;
            // The choice goes straight into `desc`, as does the check box below, and stays there
            // even if the dialog is then cancelled; callers must look at the result first.
            if (ImGui::Selectable(desc->entries[i], isSelected))
                desc->selected = i;
            if (isSelected)
                ImGui::SetItemDefaultFocus();
        }
        ImGui::EndCombo();
    }

    ImGui::SetCursorPos(units(88, 51));
    ImGui::Checkbox(desc->checkLabel, &desc->checked);

    ImVec2 buttonSize(static_cast<float>(layout.buttonWidth), static_cast<float>(layout.buttonHeight));
    ImGui::SetCursorPos(ImVec2(static_cast<float>(layout.okX), static_cast<float>(layout.okY)));
    // *result is written only on a press, so without one it keeps the value the caller gave it.
    if (ImGui::Button(desc->okLabel, buttonSize))
        *result = plat::DialogResult::Confirmed;
    ImGui::SetCursorPos(ImVec2(static_cast<float>(layout.cancelX), static_cast<float>(layout.cancelY)));
    if (ImGui::Button(desc->cancelLabel, buttonSize))
        *result = plat::DialogResult::Cancelled;

    ImGui::End();
    ImGui::Render();
    glViewport(0, 0, layout.width, layout.height);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    SDL_GL_SwapWindow(dialog->window);
}
}

namespace plat {

// Both the window and the drawing take their sizes from here, so they cannot disagree. The window
// size is rounded (113 units high: 183.625 becomes 184), while button positions and sizes are cut
// down: OK sits at 9, 120 and Cancel at 9, 149, each 208 by 22 pixels.
DialogLayout setupDialogLayout()
{
    DialogLayout layout;
    layout.width = static_cast<int>(152 * kUnitX + 0.5f);
    layout.height = static_cast<int>(113 * kUnitY + 0.5f);
    layout.okX = static_cast<int>(6 * kUnitX);
    layout.okY = static_cast<int>(74 * kUnitY);
    layout.cancelX = layout.okX;
    layout.cancelY = static_cast<int>(92 * kUnitY);
    layout.buttonWidth = static_cast<int>(139 * kUnitX);
    layout.buttonHeight = static_cast<int>(14 * kUnitY);
    return layout;
}

// Blocks until there is an answer. The subsystems are counted by SDL, so each return after a
// successful init has its matching quit.
DialogResult runSetupDialog(SetupDialogDesc* desc)
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "setup dialog: %s\n", SDL_GetError());
        return DialogResult::Failed;
    }
    DialogWindow dialog;
    if (!openDialogWindow(&dialog, *desc)) {
        // Printed before the clean-up, whose own SDL calls could replace the error text.
        std::fprintf(stderr, "setup dialog: %s\n", SDL_GetError());
        closeDialogWindow(&dialog);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return DialogResult::Failed;
    }

    // Failed doubles as "no answer yet" in the loop below, which ends once a button has changed
    // it.
    DialogResult result = DialogResult::Failed;
    // ImGui places its widgets in the first frames; a click that came before
    // would find no button, so the window is shown only after them.
    for (int frame = 0; frame < 2; ++frame)
        drawDialog(&dialog, desc, &result);
    SDL_ShowWindow(dialog.window);
    SDL_RaiseWindow(dialog.window);
    bool done = false;
    while (!done) {
        // Sleep until something happens; a short timeout lets hover effects settle.
        SDL_WaitEventTimeout(nullptr, 50);
        SDL_Event event;
        // The wait above was given no event to fill, so the one that woke it is still queued and
        // is read here. The queue is emptied even after a deciding event: with Escape and then
        // Enter in one batch, Enter wins.
        while (SDL_PollEvent(&event)) {
            ImGui_ImplSDL2_ProcessEvent(&event);
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                result = DialogResult::Cancelled;
                done = true;
            } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
                result = DialogResult::Cancelled;
                done = true;
            } else if (event.type == SDL_KEYDOWN &&
                       (event.key.keysym.sym == SDLK_RETURN || event.key.keysym.sym == SDLK_KP_ENTER)) {
                result = DialogResult::Confirmed;
                done = true;
            }
        }
        // Leaves before another frame is drawn, since a button press handled there could overwrite
        // the answer from the keyboard.
        if (done)
            break;
        drawDialog(&dialog, desc, &result);
        if (result != DialogResult::Failed)
            done = true;
    }
    // Comes before the flush, so that events raised by destroying the window are dropped as well.
    closeDialogWindow(&dialog);
    // Events left over from the dialog (the releasing click, the Enter key) must
    // not reach the show's window.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return result;
}

} // namespace plat
