/*
 * Gives the descriptors of "not", "and" and "or" their translated names, operand limits and single
 * instances. Each Class() hands out one function-local static, built on first use, and OpNot,
 * OpAnd and OpOr pass on its address, so operators can be compared by pointer.
 */
#include "parameters/expr_operators.h"

#include "framework/lang.h"

std::int32_t TMUZExprOperator::ParamsCountMax() const
{
    return IsInfix() ? 2147483647 : 1;
}

// TMURGroupExpr::NormalizeStep compares a node's child count with this: an "and" with 1 child is
// under 2, a "not" with 1 is complete.
std::int32_t TMUZExprOperator::ParamsCountMin() const
{
    return IsInfix() ? 2 : 1;
}

std::string TMUZExprOperatorLogicNegation::Name() const
{
    return Tr("<PLK>nie<ENU>not");
}

const TMUZExprOperatorLogicNegation& TMUZExprOperatorLogicNegation::Class()
{
    static const TMUZExprOperatorLogicNegation instance;
    return instance;
}

std::string TMUZExprOperatorLogicConjunction::Name() const
{
    return Tr("<PLK>i<ENU>and");
}

const TMUZExprOperatorLogicConjunction& TMUZExprOperatorLogicConjunction::Class()
{
    static const TMUZExprOperatorLogicConjunction instance;
    return instance;
}

std::string TMUZExprOperatorLogicDisjunction::Name() const
{
    return Tr("<PLK>lub<ENU>or");
}

const TMUZExprOperatorLogicDisjunction& TMUZExprOperatorLogicDisjunction::Class()
{
    static const TMUZExprOperatorLogicDisjunction instance;
    return instance;
}

const TMUZExprOperator* OpNot()
{
    return &TMUZExprOperatorLogicNegation::Class();
}

const TMUZExprOperator* OpAnd()
{
    return &TMUZExprOperatorLogicConjunction::Class();
}

const TMUZExprOperator* OpOr()
{
    return &TMUZExprOperatorLogicDisjunction::Class();
}
