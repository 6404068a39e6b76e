// Time management: how long a clock-managed search may think on one move.
#ifndef VELKOR_SEARCH_TIMEMAN_H
#define VELKOR_SEARCH_TIMEMAN_H

#include <cstdint>

#include "search/limits.h"

// The four time options and "Ponder", as the budget uses them.
struct TimeOptions {
  int emergencyMoveHorizon = 40;
  int emergencyBaseTime = 200;
  int emergencyMoveTime = 70;
  int minThinkingTime = 20;
  bool ponder = false;

  // The current values from the option store.
  static TimeOptions from_engine_options();
};

// Milliseconds for the move being searched.
struct TimeBudget {
  int optimum = 0;           // what the search should normally use
  int maximum = 0;           // what it must never exceed
  // Added to optimum while the best move keeps changing; the timer reads it
  // while the search changes it.
  Shared<int> instabilityExtra = 0;

  // From the side to move's clock, increment and moves to go, and the game
  // ply; the options come from the option store, or are given.
  void setup(const GoLimits& limits, int ply);
  void setup(const GoLimits& limits, int ply, const TimeOptions& options);
  // Best-move changes in the last iteration and in the one before.
  void add_instability(int changes, int prevChanges);

  int64_t available() const { return int64_t(optimum) + instabilityExtra; }
};

extern TimeBudget SearchBudget;

// now_ms at the start of the running search job.
extern int64_t SearchStartMs;

// The timer's period for a search, in ms: 100 unless the clock manages the
// search, else a sixteenth of the available time, within 5..100.
int timer_period(const TimeBudget& budget, const GoLimits& limits);

#endif
