// Rank percent and its text.
#include "snake/rank.h"

#include <cmath>
#include <cstdio>

#include "engine/strings/strings.h"

namespace snake {

float RankPercent(const RankTable& t, int score) {
  if (score <= 0) return 0;
  const double s = score;
  for (size_t i = 0; i + 1 < t.scoredPeriod.size(); ++i) {
    const double lo = t.scoredPeriod[i], hi = t.scoredPeriod[i + 1];
    if (lo < s && s <= hi) {
      // Worked in doubles: 50 must give exactly 36, not 35.99998.
      const double perPoint =
          (double(t.periodUpLimit[i + 1]) - double(t.periodUpLimit[i])) * 100 / (hi - lo);
      return float(double(t.periodBasedScore[i]) + perPoint * (s - lo));
    }
  }
  return t.periodBasedScore.back();
}

std::string RankPercentText(float percent) {
  // Tenths; nearbyint in the default rounding mode takes halves to the even neighbour.
  const long long whole = static_cast<long long>(std::nearbyint(double(percent) * 10));
  char buf[32];
  if (whole % 10 == 0)
    std::snprintf(buf, sizeof buf, "%lld", whole / 10);
  else
    std::snprintf(buf, sizeof buf, "%s%lld.%lld", whole < 0 ? "-" : "", std::llabs(whole) / 10,
                  std::llabs(whole) % 10);
  return buf;
}

std::string RankText(float percent) {
  return engine::tr("snake.over.rank", {{"n", RankPercentText(percent)}});
}

}  // namespace snake
