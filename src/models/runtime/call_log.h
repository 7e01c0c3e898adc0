// The one way tests watch what compiled models call: the call log.
//
// Every model follows one pattern. Models call each other's procedures and
// the script library directly; no model keeps a table of function pointers
// for tests to overwrite. A procedure whose calls a test asserts (which
// procedure, in which order, with which arguments) reports itself here on
// entry, as one line of text: its name, then its arguments in order
// (objects as 32-bit words with %u, ints with %d, floats with %.9g). The
// line goes to the pending-call listener (platform/pending_trace.h), so that
// one listener sees the calls of the models and of the library's logged
// services together, in the order they were made. A procedure never takes a
// result from the log: a test that
// needs another answer builds the world the procedure reads (pad state,
// collision geometry, other objects' variables).
#pragma once

// Formats the call and hands it to the pending-call listener, when one is
// set; nothing otherwise.
void MOD_LogCall(const char* format, ...) __attribute__((format(printf, 1, 2)));
