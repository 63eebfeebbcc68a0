// The naming panel's frame height on the test screen, in pixels: written out, so that a page that
// sizes its frame wrongly fails, whatever the code computes.
#pragma once

namespace kelmot::test {

// ruleSet: the authoring rule set (2 shows ID and OID in place of the long name's TI); withDescription:
// the form with the description row (the layer and naming dialogs), else the element pages' form.
inline int namingFramePixels(int ruleSet, bool withDescription = false) {
    const bool ravelle = ruleSet == 2;
    if (withDescription) return ravelle ? 140 : 153;
    return ravelle ? 111 : 94;
}

}  // namespace kelmot::test
