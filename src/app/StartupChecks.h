#pragma once

// The database drivers that the connection needs; without them nothing can connect, so start-up
// fails with a clear message instead of every later connect failing.
void RequireDatabaseDrivers();

// The window asks for the font 宋体 by name; map it to a CJK font that is installed here.
void InstallCjkFontSubstitutes();
