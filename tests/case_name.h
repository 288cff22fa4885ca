// The name of a parameterised test case: the `name` field of its row, so that
// a failing case reads as the row it came from.
#ifndef GAUSSCO1_TESTS_CASE_NAME_H
#define GAUSSCO1_TESTS_CASE_NAME_H

#include <string>

#include <gtest/gtest.h>

struct CaseName {
    template <class Row>
    std::string operator()(const testing::TestParamInfo<Row>& info) const
    {
        return std::string(info.param.name);
    }
};

#endif
