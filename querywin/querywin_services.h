// querywin_services.h: what the query windows give the shell at start-up:
// their classes' procedures and the frame's ways to open a query window and
// ask the query windows about themselves (shell/services.h).
#pragma once

// Adds the query windows' procedures and services to those installed.
void InstallQueryWindowServices();
