// A small YAML loader over libyaml's event parser, for reading the writer's
// output back in tests: scalars as their texts, mappings as entry lists,
// sequences as item lists. No tags, anchors or type resolution.
#pragma once

#include <yaml.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel::testing {

// A mapping's entry is a struct of its own, not a std::pair: a pair of
// nodes inside the node would be instantiated while the node is incomplete.
struct YamlEntry;

struct YamlNode {
    enum Kind { Scalar, Sequence, Mapping } kind = Scalar;
    std::string text;
    std::vector<YamlNode> items;     // Sequence
    std::vector<YamlEntry> entries;  // Mapping

    // The value of the entry with a scalar key `k`, or nullptr.
    const YamlNode* get(std::string_view k) const;
};

struct YamlEntry {
    YamlNode key;
    YamlNode value;
};

inline const YamlNode* YamlNode::get(std::string_view k) const {
    for (const auto& [key, value] : entries)
        if (key.kind == Scalar && key.text == k) return &value;
    return nullptr;
}

struct YamlLoad {
    std::optional<YamlNode> root;
    std::string error;
};

inline YamlLoad load_yaml(std::string_view text) {
    yaml_parser_t parser;
    yaml_parser_initialize(&parser);
    std::unique_ptr<yaml_parser_t, void (*)(yaml_parser_t*)> guard(&parser, yaml_parser_delete);
    yaml_parser_set_input_string(&parser, reinterpret_cast<const unsigned char*>(text.data()), text.size());

    YamlLoad result;
    struct Frame {
        YamlNode node;
        std::optional<YamlNode> key;  // a mapping's key waiting for its value
    };
    std::vector<Frame> stack;
    // Adds a finished node to its parent, or makes it the root.
    auto attach = [&](YamlNode node) {
        if (stack.empty()) {
            result.root = std::move(node);
            return;
        }
        Frame& parent = stack.back();
        if (parent.node.kind == YamlNode::Sequence) {
            parent.node.items.push_back(std::move(node));
        } else if (!parent.key) {
            parent.key = std::move(node);
        } else {
            parent.node.entries.push_back({std::move(*parent.key), std::move(node)});
            parent.key.reset();
        }
    };
    int documents = 0;
    for (;;) {
        yaml_event_t ev;
        if (!yaml_parser_parse(&parser, &ev)) {
            result.error = parser.problem ? parser.problem : "parse error";
            result.error += " at line " + std::to_string(parser.problem_mark.line + 1) + " column " +
                            std::to_string(parser.problem_mark.column + 1);
            result.root.reset();
            return result;
        }
        std::unique_ptr<yaml_event_t, void (*)(yaml_event_t*)> ev_guard(&ev, yaml_event_delete);
        switch (ev.type) {
            case YAML_STREAM_END_EVENT: return result;
            case YAML_SCALAR_EVENT:
                attach(YamlNode{YamlNode::Scalar,
                                std::string(reinterpret_cast<const char*>(ev.data.scalar.value), ev.data.scalar.length),
                                {},
                                {}});
                break;
            case YAML_SEQUENCE_START_EVENT: stack.push_back({YamlNode{YamlNode::Sequence, {}, {}, {}}, {}}); break;
            case YAML_MAPPING_START_EVENT: stack.push_back({YamlNode{YamlNode::Mapping, {}, {}, {}}, {}}); break;
            case YAML_SEQUENCE_END_EVENT:
            case YAML_MAPPING_END_EVENT: {
                YamlNode done = std::move(stack.back().node);
                stack.pop_back();
                attach(std::move(done));
                break;
            }
            case YAML_DOCUMENT_START_EVENT:
                if (++documents > 1) {
                    result.error = "more than one document";
                    result.root.reset();
                    return result;
                }
                break;
            case YAML_ALIAS_EVENT:
                result.error = "unexpected alias";
                result.root.reset();
                return result;
            default: break;
        }
    }
}

}  // namespace vantrel::testing
