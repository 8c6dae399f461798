/*
 * Checks that the XML text helpers return element names and attribute values as strings, decode
 * entities unless the raw form is asked for, and give "" for a null node.
 */
#include "Kembrel/Commons/xml_text.h"
#include "xml/element.h"
#include "xml/nodes.h"

#include <gtest/gtest.h>

using namespace kembrel;

TEST(XmlText, NamesAndValuesAsStrings) {
    XMLElement element(nullptr, "R&amp;D", 1);
    EXPECT_EQ(ElementNameToStr(&element), "R&D");
    EXPECT_EQ(ElementNameToStr(nullptr), "");

    XMLVariable attribute("size", "1 &lt; 2", true);
    EXPECT_EQ(VariableValueToStr(&attribute, false), "1 < 2");
    EXPECT_EQ(VariableValueToStr(&attribute, true), "1 &lt; 2");
    XMLVariable empty("e", "", true);
    EXPECT_EQ(VariableValueToStr(&empty, false), "");
    EXPECT_EQ(VariableValueToStr(nullptr, true), "");

    const std::string longValue(300000, 'x'); // no fixed buffer to outgrow
    XMLVariable big("b", longValue.c_str(), true);
    EXPECT_EQ(VariableValueToStr(&big, false), longValue);
}
