#include "resources/Strings.h"

#include <unordered_map>

namespace {
const std::unordered_map<int, const char*>& Table()
{
    static const std::unordered_map<int, const char*> table = {
        {IDS_MAINFRAME, "Orvalen  Figura"},
        {IDS_DOC_TEMPLATE, "\nFigura\nFigura\n Figura file(*.FIR)\n.FIR\nFigura.Document\nFigura Document"},
        {1218, "8"}, {1219, "9"}, {1220, "10"}, {1221, "10.5"}, {1222, "11"}, {1223, "12"},
        {1224, "14"}, {1225, "16"}, {1226, "18"}, {1227, "20"}, {1228, "22"}, {1229, "24"},
        {1230, "26"}, {1231, "28"}, {1232, "36"}, {1233, "48"}, {1234, "72"},
        {105, "Set Attribute"},
        {1237, "mm"}, {1238, "Degree"},
        {1251, "Set Attribute"}, {1253, "Line"}, {1254, "Point"},
        {1262, "This File is not Figura Format!"},
        {1239, "Solid"}, {1240, "Dash"}, {1241, "Dot"}, {1242, "Dash Dot"},
        {1243, "Double Dot Dash"}, {1244, "Three Dot Dash"}, {1245, "Dash Dash"},
        {1246, "Dash Dash Dot"}, {1247, "Dash Dot Dash"}, {1248, "Dash Double Dot Dash"},
        {1249, "Dash Three Dot Dash"}, {1250, "Null"},
        {IDS_APP_TITLE, "Figura"},
        {IDS_IDLE_MESSAGE, "ready"},
    };
    return table;
}
} // namespace

QString LoadString(int id)
{
    const auto it = Table().find(id);
    return it == Table().end() ? QString() : QString::fromUtf8(it->second);
}
