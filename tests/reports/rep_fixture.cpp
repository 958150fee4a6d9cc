/*
 * Expands the object implementation macro for TTestStatisticsPar, with TMURPar as second argument.
 */
#include "rep_fixture.h"

QOR_PAR_OBJECT_IMPL(TTestStatisticsPar, TMURPar)
