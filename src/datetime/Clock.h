#pragma once
// The local clock, to the millisecond.
#include "datetime/DateTime.h"

TDateTime Now();
// The current local date at 00:00.
TDateTime Today();
