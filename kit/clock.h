// The wall clock behind the kit's time stamps: the local clock time as seconds since
// 1 January 1970 00:00:00, read as if it were UTC (no time-zone conversion), so stored stamps
// follow the phone's clock face. Tests freeze it and move it by hand; every simulated process
// starts with the real clock again.
#pragma once

namespace kit::clock {

/// Seconds (with fraction) of the local clock time since 1970.
double localSeconds();
/// From now on localSeconds() returns `seconds` until advanced or released.
void freeze(double seconds);
/// Moves the clock on (frozen or not) by this many seconds.
void advance(double seconds);
/// Back to the real clock, with no offset.
void release();

}  // namespace kit::clock
