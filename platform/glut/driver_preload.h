#pragma once
// Starts loading the GL driver on a side thread and returns at once; the
// display opened later finds it loaded. Called while the setup dialog is up;
// a second call does nothing.
void platform_preload_display();
