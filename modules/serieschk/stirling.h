// Rows of Stirling numbers of the second kind, S(n, j): the number of ways
// to split n things into j non-empty groups.
#pragma once

namespace serieschk {

// Fills row[0] to row[w-1] with S(n, 1) to S(n, w) (0 for j > n); w is the
// number of entries the caller needs.
void stirling2_row(int n, double* row, int w);
// Advances row[0] to row[w-1] in place from S(n-1, j) to S(n, j), n >= 2.
void stirling2_advance(int n, double* row, int w);

}  // namespace serieschk
