// The game-over rank: how a score compares with all players, from a five-step table of score
// bounds, the percent at each lower bound and the fraction at each bound.
#pragma once

#include <array>
#include <string>

namespace snake {

struct RankTable {
  std::array<float, 5> scoredPeriod{0, 100, 200, 500, 1000};
  std::array<float, 5> periodBasedScore{0, 72, 80, 90, 99.2f};
  std::array<float, 5> periodUpLimit{0, 0.72f, 0.8f, 0.9f, 0.95f};
};

/// Percent of players beaten: 0 for a score of 0 or less, the last percent above the last bound.
float RankPercent(const RankTable& table, int score);
/// The percent rounded to one decimal (halves to even), in its shortest form ("76", "99.2").
std::string RankPercentText(float percent);
/// The rank line of the game-over panel with the percent in it.
std::string RankText(float percent);

}  // namespace snake
