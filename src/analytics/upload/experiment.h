#pragma once

#include <QString>

/// Experiments, by which the service tries a report policy on some of the installations. Main
/// thread.
namespace analytics {

/// Joins or leaves a test group. The text has six fields between bars:
///
///     SIG7 or FIXED | the groups' weights, or the one group | SIG13 | the share that takes part |
///     RPT | the groups' policies
void configureExperimentWithString(const QString &parameters);
void endExperiment();

/// From 0 up to 1, read from the signature at this byte, and so fixed for an installation.
float calcProbWithSigIndex(int index);

} // namespace analytics
