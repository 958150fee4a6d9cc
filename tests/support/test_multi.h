/*
 * Gives the abstract parameter classes the least they need to be run in a test, with plain strings
 * in place of survey data. A TTestMulti holds TTestSubPar objects, and these hold TTestSubElem
 * keys; result elements made from them carry a label telling whether they came from a group or an
 * element. Tests fill the parameter through Add, while the base classes make their objects through
 * the overridden Create methods.
 */
#pragma once
// A small multi parameter for tests: elements are keys; an element follows another when its
// number is one higher ("e1", "e2" ...). Sub-parameters are added by name with their keys.
#include "parameters/params.h"

#include <memory>
#include <string>
#include <vector>

class TTestElem : public TMURResElemBasic {
public:
    explicit TTestElem(std::string label) : Label(std::move(label)) {}
    void StampSubParGUID(const TGUID& guid) override { GUID = guid; }
    std::string Label;
    TGUID GUID;
};

class TTestSubElem : public TMURSubElem {
public:
    explicit TTestSubElem(std::string key) : Key(std::move(key)) {}
    std::unique_ptr<TQORObject> CreateCopy() const override { return std::make_unique<TTestSubElem>(Key); }
    std::string GetKey() const override { return Key; }
    bool IsSuccessorOf(const TMURSubElem& other) const override
    {
        const auto& o = static_cast<const TTestSubElem&>(other);
        // The first characters must agree and the rest is compared as a number, so "e10" follows
        // "e9" but "f2" does not follow "e1". The size checks keep an empty rest from std::stoi,
        // which throws when it finds no number; longer keys with the same first character
        // therefore need digits behind it.
        return Key.size() > 1 && o.Key.size() > 1 && Key[0] == o.Key[0] &&
               std::stoi(Key.substr(1)) == std::stoi(o.Key.substr(1)) + 1;
    }
    std::string Key;
};

class TTestSubPar : public TMURSubPar {
public:
    using TMURSubPar::TMURSubPar;
    std::unique_ptr<TMURSubElem> CreateElem(const std::string& key) override
    {
        // The key "bad" stands for one that cannot be turned into an element. Add builds its
        // elements directly and does not pass through here.
        return key == "bad" ? nullptr : std::make_unique<TTestSubElem>(key);
    }
    std::string GetItemCaptionEx(int index, bool) const override
    {
        return static_cast<const TTestSubElem*>(Elems().GetElem(index))->Key;
    }
    std::string GetDefaultName() const override { return "Default"; }
    std::string GetRangeFirstText(int index) const override { return "[" + GetTreeElemText(index); }
    std::unique_ptr<TMURResElemBasic> CreateGroupResElem() override
    {
        return std::make_unique<TTestElem>("group " + GetName());
    }
    std::unique_ptr<TMURResElemBasic> CreateElemResElem(int index, bool expansion) override
    {
        return std::make_unique<TTestElem>("elem " + GetItemCaptionEx(index, expansion));
    }

protected:
    std::unique_ptr<TMURSubPar> CreateEmpty() const override
    {
        return std::make_unique<TTestSubPar>(Survey(), Owner);
    }
};

class TTestMulti : public TMURParMulti {
    QOR_PAR_OBJECT(TTestMulti)
public:
    using TMURParMulti::TMURParMulti;
    static std::string GetFileKey() { return "testMulti"; }
    std::string GetKindName() const override { return "Tests"; }
    std::string GetSelectedCaption() const override { return "Selected"; }
    bool UsesElemRanges() const override { return true; }
    bool HasSubParHeadings() const override { return Headings; }
    std::unique_ptr<TMURSubPar> CreateSubPar(bool) override
    {
        return std::make_unique<TTestSubPar>(Survey(), this);
    }
    bool Headings = true;

    // Adds the keys in the order given, without looking for duplicates. The sub-parameter is
    // handed over to the list, and the reference returned lets a test go on changing it there.
    TTestSubPar& Add(const std::string& name, std::vector<std::string> keys, bool grouped = false,
                     bool hidden = false)
    {
        auto sub = std::make_unique<TTestSubPar>(Survey(), this);
        sub->SetName(name);
        for (const std::string& key : keys)
            sub->Elems().AddNew(std::make_unique<TTestSubElem>(key));
        sub->Grouped = grouped;
        sub->Hidden = hidden;
        return static_cast<TTestSubPar&>(*SubPars().AddNew(std::move(sub)));
    }

protected:
    void CopyFrom(const TMURRWObject& source) override
    {
        TMURParMulti::CopyFrom(source);
        // Without this line a copy would fall back to the default, true, even when the source has
        // its headings switched off.
        Headings = static_cast<const TTestMulti&>(source).Headings;
    }
};
inline QOR_PAR_OBJECT_IMPL(TTestMulti, TMURParMulti)
