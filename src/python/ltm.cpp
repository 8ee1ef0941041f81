// A whole configuration: the class LTM and its five lists.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>
#include <utility>

#include "python/classes.hpp"
#include "python/conversion_methods.hpp"
#include "python/fields.hpp"
#include "python/parse_entry.hpp"

namespace vantrel::py {

void throw_parse_error(const corvane::ParseError& error) { throw_message(corvane::format_parse_error(error)); }

namespace {

constexpr const char* val_names[] = {"val"};
constexpr Params ltm_new_params{"LTM", "__new__", val_names, 1};

[[noreturn, gnu::noinline, gnu::cold]] void whole_parse_failed(const corvane::ParseError& error) {
    throw_internal("the whole-configuration parser reported an error: " + corvane::format_parse_error(error));
}

// Records of one kind, in blocks that never move once filled, so that no
// record is moved more than once as the list grows. Each record is converted
// straight into its block.
template <class R>
class RecordBlocks {
public:
    template <class Parsed>
    void add(const Parsed& parsed) {
        if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
            blocks_.emplace_back().reserve(std::clamp<std::size_t>(size_, 16, 4096));
        }
        blocks_.back().emplace_back(converted(parsed));
        ++size_;
    }

    // The records in order, moved into one list allocated once.
    std::vector<R> take() {
        std::vector<R> out;
        out.reserve(size_);
        for (auto& block : blocks_) {
            for (auto& r : block) out.push_back(std::move(r));
            std::vector<R>().swap(block);
        }
        return out;
    }

private:
    std::vector<std::vector<R>> blocks_;
    std::size_t size_ = 0;
};

// Converts each object as the parser reads it, while its text is still in
// the cache.
class LtmBuilder final : public corvane::LtmSink {
public:
    void add(corvane::Partition&& p) override { partitions_.add(p); }
    void add(corvane::Virtual&& v) override { virtual_servers_.add(v); }
    void add(corvane::Pool&& p) override { pools_.add(p); }
    void add(corvane::SnatPool&& p) override { snat_pools_.add(p); }
    void add(corvane::DataGroup&& d) override { data_groups_.add(d); }

    LTM take() {
        LTM ltm;
        ltm.partitions = partitions_.take();
        ltm.virtual_servers = virtual_servers_.take();
        ltm.pools = pools_.take();
        ltm.snat_pools = snat_pools_.take();
        ltm.data_groups = data_groups_.take();
        return ltm;
    }

private:
    RecordBlocks<Partition> partitions_;
    RecordBlocks<Virtual> virtual_servers_;
    RecordBlocks<Pool> pools_;
    RecordBlocks<SnatPool> snat_pools_;
    RecordBlocks<DataGroup> data_groups_;
};

// The parser reads any text; what it cannot read it skips.
LTM ltm_from_args(PyObject* const* args) {
    LtmBuilder builder;
    auto result = corvane::LTM::parse(arg_text(args[0], "val"), builder);
    if (!result) whole_parse_failed(result.error());
    return builder.take();
}

std::string ltm_text(const LTM& l) {
    return "partitions: " + std::to_string(l.partitions.size()) +
           ", virtual_servers: " + std::to_string(l.virtual_servers.size()) +
           ", pools: " + std::to_string(l.pools.size()) + ", snat_pools: " + std::to_string(l.snat_pools.size()) +
           ", data_groups: " + std::to_string(l.data_groups.size());
}

Ref ltm_str(const Object<LTM>& o) { return to_py_str(ltm_text(o.rec)); }

Ref ltm_repr(const Object<LTM>& o) { return to_py_str("LTM at " + hex_address(&o) + ", " + ltm_text(o.rec)); }

PyGetSetDef ltm_getset[] = {
    attr<&LTM::partitions>("partitions"),
    attr<&LTM::virtual_servers>("virtual_servers"),
    attr<&LTM::pools>("pools"),
    attr<&LTM::snat_pools>("snat_pools"),
    attr<&LTM::data_groups>("data_groups"),
    {},
};

PyMethodDef* ltm_method_table() {
    static auto table = with_conversions<LTM>({
        {"new_default", &static_new_default<LTM, [] { return LTM{}; }>, METH_NOARGS | METH_STATIC,
         "new_default()\n--\n\n"},
    });
    return table.data();
}

const PyType_Slot ltm_slots[] = {
    {Py_tp_str, reinterpret_cast<void*>(&slot_text<LTM, ltm_str>)},
    {Py_tp_repr, reinterpret_cast<void*>(&slot_text<LTM, ltm_repr>)},
};

}  // namespace

PyTypeObject* Class<LTM>::create() noexcept {
    return make_type({qualified, name, "(val)", sizeof(Object<LTM>), &dealloc<LTM>,
                      &constructor<LTM, ltm_new_params, ltm_from_args>, ltm_getset, ltm_method_table(), ltm_slots});
}

}  // namespace vantrel::py
