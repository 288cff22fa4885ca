// How far the solve that is running has come, for a progress display. The
// elimination is nearly all of a solve's work, and step k of n leaves
// ((n - k + 1) / n)^3 of it to do.
#ifndef GAUSSCO1_SOLVER_SOLVE_PROGRESS_H
#define GAUSSCO1_SOLVER_SOLVE_PROGRESS_H

// Called by the elimination at the start of step k of n (k = 1 starts it).
void setSolveStep(int k, int n);

// The share of the elimination's work done, 0 to 1; any thread may ask.
double solveProgress();

#endif
