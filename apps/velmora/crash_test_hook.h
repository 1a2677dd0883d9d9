#pragma once

// Test builds only: `velmora --crash-test=KIND` fails on purpose right after
// the crash handler is installed, so that the tests can check the dump and
// the exit code. KIND: segv, thread-segv (on a second thread), bus, ill, fpe, abort,
// terminate, alloc, purecall.
namespace velmora::app {

// Returns when no crash was asked for; otherwise never.
void crashIfAsked(int argc, char** argv);

}  // namespace velmora::app
