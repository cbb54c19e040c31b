// Compares two preset documents attribute by attribute, reals within float rounding.
#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace Brimlark::testing
{

// Every attribute of `expected` that `actual` holds with the same value (reals within float
// rounding), walking both trees in step; differences are listed.
inline void compareAttributes (const juce::XmlElement& expected, const juce::XmlElement& actual,
                               const std::function<bool (const juce::String&, const juce::String&)>& skip,
                               juce::StringArray& differences)
{
    const auto tag = expected.getTagName();
    for (int a = 0; a < expected.getNumAttributes(); ++a)
    {
        const auto name = expected.getAttributeName (a);
        if (skip && skip (tag, name))
            continue;
        const auto want = expected.getAttributeValue (a);
        const auto got = actual.getStringAttribute (name);
        const bool numeric = want.containsOnly ("-0123456789.e") && want.isNotEmpty();
        const bool same = numeric ? std::abs (want.getDoubleValue() - got.getDoubleValue())
                                        <= 1.0e-6 * std::max (1.0, std::abs (want.getDoubleValue()))
                                  : want == got;
        if (! actual.hasAttribute (name) || ! same)
            differences.add (tag + "." + name + ": " + want + " -> " + got);
    }
    for (int c = 0; c < expected.getNumChildElements(); ++c)
    {
        const auto* child = expected.getChildElement (c);
        const auto* other = actual.getChildElement (c);
        if (other == nullptr || other->getTagName() != child->getTagName())
            differences.add ("missing " + child->getTagName() + " at " + juce::String (c) + " in " + tag);
        else
            compareAttributes (*child, *other, skip, differences);
    }
}

} // namespace Brimlark::testing
