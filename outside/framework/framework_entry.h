#pragma once
// The client's framework library (Framework.so), loaded by name by the
// start-up shell, which runs the client through its one entry:
//
//   extern "C" int RunFramework();   // the client's result
//
// The stand-in is steered by the configuration the core has read
// (outside/core/core_boot.h):
//   framework.log = <channel> <severity> <message>   one record per value,
//                   in order; channel "-" writes a record without channel
//   framework.crash = segv      crashes on purpose
//   framework.windows = true    shows the login and main windows of the
//                   client ("TavimoLoginWnd" and "TavimoMainWnd", titled
//                   "衡岚") to the other processes of the user and runs
//                   until the main window receives 0x501; every 0x500 and
//                   0x501 is written to the journal
//   framework.result = N        the result (default 0)

extern "C" int RunFramework();
