#pragma once

#include <chrono>
#include <functional>

class MainWnd;
class ProjectionEngine;

// The program's run on the main thread, start to end: the updater's launches, the
// single-instance check (a later start raises the first and ends with 0), the language table,
// the logs, the main window, the activation-wait thread, the message loop, and in it the engine
// once the splash is drawn; then everything in reverse, a share still running being ended first
// (and its device told) and the engine's threads stopped before the session controller goes.
// SIGTERM, SIGINT and SIGHUP end the run as the exit command does; a lost display tells the
// device of a running share before the process ends. 0 after a normal run or a
// later start, -1 when the main window cannot be made (no display, for one).
int RunProgram();

// The loop: GetMessage, the main window's pre-translation, then translation and dispatch,
// until WM_QUIT (or an error) ends it.
void RunMessageLoop(MainWnd& window);

// At exit, after the loop: a share still running is ended as the user's stop would end it,
// and the engine's work that carries the end request and the teardown is run, until no share
// remains or `limit` has passed. True when no share remains.
bool EndShareAtExit(ProjectionEngine& engine, MainWnd& window,
                    std::chrono::milliseconds limit = std::chrono::seconds(3));
