// Stirling numbers of the second kind by S(n, j) = j S(n-1, j) + S(n-1, j-1).
#include "modules/serieschk/stirling.h"

namespace serieschk {

void stirling2_advance(int n, double* row, int w) {
  const int last = n < w ? n : w;
  double carry = 1;  // S(n-1, 1)
  for (int j = 2; j <= last; ++j) {
    const double old = row[j - 1];
    row[j - 1] = j * old + carry;
    carry = old;
  }
}

void stirling2_row(int n, double* row, int w) {
  for (int j = 0; j < w; ++j) row[j] = 0;
  if (n < 1 || w < 1) return;
  row[0] = 1;
  if (n >= 2 && w >= 2) row[1] = 1;
  for (int i = 3; i <= n; ++i) stirling2_advance(i, row, w);
}

}  // namespace serieschk
