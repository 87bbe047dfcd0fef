#pragma once

// Without any database driver nothing can connect, so start-up fails with a clear message
// instead of every later connect failing. One of the two drivers is enough.
void RequireDatabaseDrivers();

// The window asks for the font 宋体 by name; map it to a CJK font that is installed here.
void InstallCjkFontSubstitutes();
