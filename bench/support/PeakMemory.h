#pragma once
// The process's memory as the kernel counts it.

// Peak resident set size so far, in bytes (getrusage).
long long peakRssBytes();
// Resident set size now, in bytes.
long long currentRssBytes();
