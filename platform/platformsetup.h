#pragma once

// Prepares the web engine for the platform controls: registers their URL
// schemes and sets the engine's switches. Must run before the QApplication
// is created, in the program and in every test on the real engine alike.
void preparePlatform();
