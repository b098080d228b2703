#pragma once

// The number of blocks the program has asked operator new for so far.
unsigned long long allocationCount();
