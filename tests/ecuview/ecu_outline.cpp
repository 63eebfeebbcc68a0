/*
 * Turns the ECU tree, or the part below a start item, into indented text that a test can compare
 * whole. It walks siblings in order and calls itself for the children, one level deeper.
 */
#include "host_fixture.h"
#include "navigators/ElementImages.h"

namespace ecuhost {

std::string ecuOutline(CEcuViewTreeView* tree, const char* opts, HTREEITEM start, int depth) {
    std::string out;
    const std::string o(opts);
    CTreeCtrl& c = tree->GetTreeCtrl();
    for (HTREEITEM i = start ? c.GetChildItem(start) : c.GetRootItem(); i; i = c.GetNextSiblingItem(i)) {
        out += std::string(depth * 2, ' ') + u8(c.GetItemText(i));
        CItemInfo* info = tree->getItemInfo(i);
        if (o.find('i') != std::string::npos) {
            int image = 0, selected = 0;
            c.GetItemImage(i, image, selected);
            // Prints the icon's resource id, not its list index, and -1 for an index outside 0 to
            // 135.
            out += " #" + std::to_string(image >= 0 && image < 136 ? kElementIconIds[image] : -1);
        }
        char b[32];
        if (o.find('f') != std::string::npos && info) {
            snprintf(b, sizeof b, " {%x}", info->flags);
            out += b;
        }
        if (o.find('k') != std::string::npos && info) out += " <" + std::to_string(info->kind) + ">";
        out += "\n";
        out += ecuOutline(tree, opts, i, depth + 1);
    }
    return out;
}

}  // namespace ecuhost
