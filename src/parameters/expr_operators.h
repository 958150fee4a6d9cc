#pragma once
// Operator descriptors of logical expressions. An operator is described by its class, not by
// an instance: expressions keep a pointer to the one descriptor of their operator and ask it
// for its keyword, its display name, its notation and how many operands it takes.
#include "framework/objects.h"

#include <cstdint>
#include <string>

class TMUZExprOperator : public TQORObject {
public:
    // The keyword in definition texts.
    virtual std::string ID() const = 0;
    // The display name in the current application language.
    virtual std::string Name() const = 0;
    // 0: prefix, 1: infix.
    virtual int Notation() const = 0;
    // 2147483647 for infix operators, 1 for prefix ones.
    virtual std::int32_t ParamsCountMax() const;
    // 2 for infix operators, 1 for prefix ones.
    virtual std::int32_t ParamsCountMin() const;

    bool IsPrefix() const { return Notation() == 0; }
    bool IsInfix() const { return Notation() == 1; }
};

// The common base of "not", "and" and "or".
class TMUZExprOperatorLogic : public TMUZExprOperator {};

class TMUZExprOperatorLogicNegation final : public TMUZExprOperatorLogic {
public:
    std::string ID() const override { return "not"; }
    std::string Name() const override;
    int Notation() const override { return 0; }
    static const TMUZExprOperatorLogicNegation& Class();
};

class TMUZExprOperatorLogicConjunction final : public TMUZExprOperatorLogic {
public:
    std::string ID() const override { return "and"; }
    std::string Name() const override;
    int Notation() const override { return 1; }
    static const TMUZExprOperatorLogicConjunction& Class();
};

class TMUZExprOperatorLogicDisjunction final : public TMUZExprOperatorLogic {
public:
    std::string ID() const override { return "or"; }
    std::string Name() const override;
    int Notation() const override { return 1; }
    static const TMUZExprOperatorLogicDisjunction& Class();
};

// Shorthands for the three descriptors.
const TMUZExprOperator* OpNot();
const TMUZExprOperator* OpAnd();
const TMUZExprOperator* OpOr();
