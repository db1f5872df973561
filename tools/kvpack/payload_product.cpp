/*
 * Reads a TOML product description with toml++ and turns it into a ProductDescription whose texts
 * can be stored in an installer header. LoadProduct checks the top-level keys, reads the four
 * required texts, folds each [[group]] array and the config_lines list into one ','-joined string,
 * reads the two picture numbers and then each [[package]] table. ProductReader holds only the
 * description's path, which appears in every error message and is the base for relative package
 * sources. Any problem throws std::runtime_error shaped "file: key: reason" at the first bad value
 * met.
 */
#include "payload_product.h"

#include <toml++/toml.h>

#include <set>
#include <stdexcept>
#include <string_view>

namespace {

class ProductReader {
public:
    explicit ProductReader(std::filesystem::path file) : file_(std::move(file)) {}

    [[noreturn]] void Fail(const std::string& key, const std::string& what) const {
        throw std::runtime_error(file_.string() + ": " + key + ": " + what);
    }

    void CheckKeys(const toml::table& table, const std::string& where,
                   const std::set<std::string_view>& known) const {
        for (const auto& [key, value] : table) {
            // Names are reported with their prefix, e.g. an unknown "colour" in the first package
            // gives "package[0].colour: unknown key".
            if (!known.count(key.str())) Fail(where + std::string(key.str()), "unknown key");
        }
    }

    // A header text: '-' and '~' are the header's own separators and cannot be stored.
    std::string Text(const toml::table& table, std::string_view key, const std::string& where,
                     bool required, bool isListItem) const {
        // An absent optional text comes back empty, so it cannot be told apart from an empty
        // string written in the file.
        const toml::node* node = table.get(key);
        const std::string name = where + std::string(key);
        if (!node) {
            if (required) Fail(name, "missing");
            return {};
        }
        const auto* text = node->as_string();
        if (!text) Fail(name, "must be a string");
        CheckText(name, text->get(), isListItem);
        return text->get();
    }

    // Every header text is checked for the header's own separators. List items also refuse ','
    // because Group and Lines join items with ',' and a comma inside an item would shift every
    // later field.
    void CheckText(const std::string& name, const std::string& value, bool isListItem) const {
        for (char c : value) {
            if (c == '-' || c == '~') Fail(name, "cannot contain '-' or '~'");
            if (isListItem && c == ',') Fail(name, "cannot contain ','");
            if (c == '\0' || c == '\r' || c == '\n') Fail(name, "cannot contain line ends or NUL");
        }
    }

    // A folder on the build machine: it never enters the header, so any name the host allows.
    std::string HostPath(const toml::table& table, std::string_view key,
                         const std::string& where) const {
        const std::string name = where + std::string(key);
        const toml::node* node = table.get(key);
        if (!node) Fail(name, "missing");
        const auto* text = node->as_string();
        if (!text) Fail(name, "must be a string");
        // An empty source is refused; joined to the description's folder in Package it would name
        // that folder itself.
        if (text->get().empty()) Fail(name, "must name a folder");
        if (text->get().find('\0') != std::string::npos) Fail(name, "cannot contain NUL");
        return text->get();
    }

    // Both picture numbers are required, and errors name the bare key because they sit at the top
    // level.
    int Number(const toml::table& table, std::string_view key) const {
        const toml::node* node = table.get(key);
        if (!node) Fail(std::string(key), "missing");
        const auto* value = node->as_integer();
        // The range is checked before the cast, so static_cast<int> never sees a value that does
        // not fit.
        if (!value || value->get() < 0 || value->get() > 65535)
            Fail(std::string(key), "must be a number from 0 to 65535");
        return static_cast<int>(value->get());
    }

    // An object or CONFIG.SYS group: entries of fixed items, all items joined with ','.
    std::string Group(const toml::table& root, std::string_view key,
                      const std::vector<std::string_view>& items) const {
        // An absent group yields an empty string, the same as a group with no entries.
        const toml::node* node = root.get(key);
        if (!node) return {};
        const auto* entries = node->as_array();
        if (!entries)
            Fail(std::string(key), "must be an array of tables ([[" + std::string(key) + "]])");
        // Every entry adds all items in the fixed order, missing ones as empty texts, so each
        // field's meaning follows from its position: two [[shadow]] entries with four items give 8
        // fields with 7 commas, such as "A,,X,1,B,,Y,2".
        std::string joined;
        std::size_t index = 0;
        bool first = true;
        for (const toml::node& entryNode : *entries) {
            const auto* entry = entryNode.as_table();
            const std::string where = std::string(key) + "[" + std::to_string(index++) + "].";
            if (!entry) Fail(where, "must be a table");
            std::set<std::string_view> known(items.begin(), items.end());
            CheckKeys(*entry, where, known);
            for (std::string_view item : items) {
                if (!first) joined += ',';
                first = false;
                // Items are optional, and list-item rules apply, so ',' is refused inside them.
                joined += Text(*entry, item, where, false, true);
            }
        }
        return joined;
    }

    // Unlike Group, each element must itself be a string, and elements are joined with ',' only,
    // e.g. ["SET A=1", "SET B=2"] gives "SET A=1,SET B=2".
    std::string Lines(const toml::table& root, std::string_view key) const {
        const toml::node* node = root.get(key);
        if (!node) return {};
        const auto* lines = node->as_array();
        if (!lines) Fail(std::string(key), "must be an array of strings");
        std::string joined;
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const auto* line = lines->get(i)->as_string();
            const std::string name = std::string(key) + "[" + std::to_string(i) + "]";
            if (!line) Fail(name, "must be a string");
            // A comma inside a line is refused so that the joined text can be split back into the
            // same lines.
            CheckText(name, line->get(), true);
            if (i) joined += ',';
            joined += line->get();
        }
        return joined;
    }

    ProductPackage Package(const toml::table& table, std::size_t index) const {
        const std::string where = "package[" + std::to_string(index) + "].";
        CheckKeys(table, where,
                  {"name", "source", "solid", "level", "file_date", "omit_directories"});
        ProductPackage package;
        package.name = Text(table, "name", where, true, false);
        const std::string source = HostPath(table, "source", where);
        package.source = file_.parent_path() / source;
        // solid and level keep the ProductPackage defaults, false and 5, when the keys are absent.
        if (const toml::node* solid = table.get("solid")) {
            if (!solid->is_boolean()) Fail(where + "solid", "must be true or false");
            package.solid = solid->as_boolean()->get();
        }
        if (const toml::node* level = table.get("level")) {
            if (!level->is_integer() || level->as_integer()->get() < 1 ||
                level->as_integer()->get() > 9)
                Fail(where + "level", "must be a number from 1 to 9");
            package.level = static_cast<int>(level->as_integer()->get());
        }
        if (const toml::node* date = table.get("file_date")) {
            const auto* when = date->as_date_time();
            if (!when)
                Fail(where + "file_date", "must be a local date and time (2004-06-15T07:10:00)");
            const toml::date& d = when->get().date;
            const toml::time& t = when->get().time;
            // The DOS date-time packs the year since 1980 into 7 bits, so only 1980..2107 fit.
            // Seconds are stored halved and lose an odd second. For 2004-06-15T07:10:00: 24<<25 |
            // 6<<21 | 15<<16 | 7<<11 | 10<<5 | 0 = 0x30CF3940.
            if (d.year < 1980 || d.year > 2107) Fail(where + "file_date", "must lie in 1980..2107");
            package.dosDateTime = (static_cast<std::uint32_t>(d.year - 1980) << 25) |
                                  (static_cast<std::uint32_t>(d.month) << 21) |
                                  (static_cast<std::uint32_t>(d.day) << 16) |
                                  (static_cast<std::uint32_t>(t.hour) << 11) |
                                  (static_cast<std::uint32_t>(t.minute) << 5) |
                                  (static_cast<std::uint32_t>(t.second) / 2);
        }
        // These folder names are taken as written; CheckText is not applied to them.
        if (const toml::node* omit = table.get("omit_directories")) {
            const auto* list = omit->as_array();
            if (!list) Fail(where + "omit_directories", "must be an array of strings");
            for (const toml::node& item : *list) {
                if (!item.is_string())
                    Fail(where + "omit_directories", "must be an array of strings");
                package.omitDirectories.push_back(item.as_string()->get());
            }
        }
        return package;
    }

private:
    std::filesystem::path file_;
};

} // namespace

ProductDescription LoadProduct(const std::filesystem::path& file) {
    ProductReader reader(file);
    toml::table root;
    try {
        // A parse error is rethrown in the same "file:line: reason" shape as the checks below,
        // with the line of the error's start.
        root = toml::parse_file(file.string());
    } catch (const toml::parse_error& e) {
        throw std::runtime_error(file.string() + ":" + std::to_string(e.source().begin.line) +
                                 ": " + std::string(e.description()));
    }
    // Unknown top-level keys fail before any value is read, so a misspelt key is reported rather
    // than ignored.
    reader.CheckKeys(root, "",
                     {"product_name", "version", "title", "install_path", "picture_width",
                      "picture_height", "folder", "program", "shadow", "object", "config_set",
                      "config_list", "config_lines", "package"});
    ProductDescription product;
    // The four texts must be present but may be empty.
    product.productName = reader.Text(root, "product_name", "", true, false);
    product.version = reader.Text(root, "version", "", true, false);
    product.title = reader.Text(root, "title", "", true, false);
    product.installPath = reader.Text(root, "install_path", "", true, false);
    product.folderGroup =
        reader.Group(root, "folder", {"title", "icon", "location", "id", "setup"});
    product.programGroup =
        reader.Group(root, "program", {"title", "executable", "icon", "location", "id", "setup"});
    product.shadowGroup = reader.Group(root, "shadow", {"title", "object", "location", "id"});
    product.objectGroup =
        reader.Group(root, "object", {"title", "class", "location", "id", "setup"});
    product.configSetEntries = reader.Group(root, "config_set", {"name", "value", "mode"});
    product.configListEntries = reader.Group(root, "config_list", {"name", "value"});
    product.configLines = reader.Lines(root, "config_lines");
    // Values are read in this order, so with several problems the first one met here is the one
    // reported.
    product.pictureWidth = reader.Number(root, "picture_width");
    product.pictureHeight = reader.Number(root, "picture_height");

    const toml::node* packages = root.get("package");
    const auto* list = packages ? packages->as_array() : nullptr;
    // A missing "package" key, a value that is not an array and an empty array all give this same
    // error.
    if (!list || list->empty()) reader.Fail("package", "at least one [[package]] is needed");
    for (std::size_t i = 0; i < list->size(); ++i) {
        const auto* table = list->get(i)->as_table();
        if (!table) reader.Fail("package", "must be an array of tables ([[package]])");
        // The index is passed on so that errors name the entry, e.g. "package[2].level".
        product.packages.push_back(reader.Package(*table, i));
    }
    return product;
}
