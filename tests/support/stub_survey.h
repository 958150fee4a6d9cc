#pragma once
// A survey of the data kit's base for the tests: an environment with the languages asked
// (Polish and English, English current, by default), a namespace and an identifier. Tests
// derive from it for record sets, joins and factories of their own.
#include "datakit/data_objects.h"
#include "datakit/environ.h"

#include <string>
#include <utility>
#include <vector>

class TStubSurvey : public TMUBSurveyBase {
public:
    explicit TStubSurvey(std::string ns = "ns", std::string id = "s1",
                         std::vector<std::string> languages = {"plk", "enu"},
                         const std::string& current = "enu")
        : Environ_(this), Namespace_(std::move(ns)), ID_(std::move(id))
    {
        Environ_.LanguagesList = std::move(languages);
        Environ_.AssignLanguages();
        Environ_.LangManager().SetLanguage(current);
    }

    TMUBEnviron* GetEnviron() const override { return const_cast<TMUBEnviron*>(&Environ_); }
    std::string GetSurveyNamespace() const override { return Namespace_; }
    std::string GetSurveyID() const override { return ID_; }

private:
    TMUBEnviron Environ_;
    std::string Namespace_;
    std::string ID_;
};
