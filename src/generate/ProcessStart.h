#pragma once
// What every program of the system sets up first, before its application object: the
// floating-point mode of the stamps and the regional settings of the process locale.
void PrepareProcess();
