package org.wildscope.game;

import org.libsdl.app.SDLActivity;

// SDL2's activity runs the game's main() from libmain.so on its own thread and turns Android's
// lifecycle into SDL events (entering the background, coming back, low memory), which the
// platform layer hands to the game.
public class WildscopeActivity extends SDLActivity {
    @Override
    protected String[] getLibraries() {
        return new String[] {"SDL2", "main"};
    }
}
