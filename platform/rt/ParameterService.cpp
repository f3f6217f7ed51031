// The FDT parameter documents of one DTM instance.
//
// Out: <FDT xmlns:fdt="urn:fdt:types"><DtmParameter><ParameterSet> with one
// fdt:DtmVariable per element in scope, named by its full path and filled by
// the element. In: every fdt:DtmVariable of a document whose root is FDT is
// handed to the one element it names, so that a node never touches another
// element's value or validity.
#include "platform/rt/ParameterService.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/com/Error.h"
#include "platform/rt/DTMContext.h"
#include "platform/rt/FdtDocument.h"
#include "platform/rt/IPrivateDataModel.h"
#include "platform/rt/Parameters.h"
#include "platform/xml/Dom.h"

namespace platform::rt {

namespace {

const std::string kVariableNode = "fdt:DtmVariable";

bool IsRecordHeader(std::string_view path) { return !path.empty() && path.back() == '/'; }

// The elements of a scope by their full paths and by the last parts of their
// paths ("TAG_DESC", "OUT_SCALE/Unit"); an ending shared by several paths
// names none of them. Record headers take no node.
class NodeOwners {
public:
    explicit NodeOwners(const std::vector<El>& scope) {
        for (const auto& el : scope) {
            const std::string path = el->Name();
            if (IsRecordHeader(path)) continue;
            byPath_.emplace(path, el);
            for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
                auto [it, added] = byEnding_.try_emplace(path.substr(slash + 1), el);
                if (!added) it->second = nullptr;
            }
        }
    }

    // The exact path, else the one path that ends in "/" + name.
    El OwnerOf(const std::string& name) const {
        if (auto it = byPath_.find(name); it != byPath_.end()) return it->second;
        auto it = byEnding_.find(name);
        return it == byEnding_.end() ? nullptr : it->second;
    }

private:
    std::unordered_map<std::string, El> byPath_;
    std::unordered_map<std::string, El> byEnding_;
};

std::vector<El> Scope(const DTMContext& ctx, const std::string& path) {
    return com::Deref(ctx.Parameters()).StartingWith(path);
}

// The elements whose values say in which unit other elements' values are,
// as the data model names them.
std::unordered_set<const IPrivateDataElement*> UnitElements(Parameters& params, const P<DTMContext>& ctx) {
    std::unordered_set<const IPrivateDataElement*> units;
    const auto model = params.DataModel();
    if (!model) return units;
    for (const auto& el : params)
        for (const auto& unit : model->UnitElementsOf(ctx, el)) units.insert(unit.get());
    return units;
}

// A unit element's node, taken as the same change made offline is: the
// values of its unit are converted into the new one (those the document
// gives take theirs afterwards). A unit element given no value, or whose
// change its block refuses, keeps its value, and the node is refused.
bool TakeUnitNode(Parameters& params, const El& owner, const P<xml::Element>& node, const P<DTMContext>& ctx) {
    const Variant before = owner->TransientValue();
    if (!owner->ReadFromDtmVariable(node, ctx)) return false;
    const Variant taken = owner->TransientValue();
    if (taken.IsEmpty()) {
        owner->TransientValue(before);
        return false;
    }
    if (com::Identical(taken, before)) return true;
    try {
        params.NotifyChange(owner, "");
    } catch (const com::ComError&) {
        owner->TransientValue(before);
        return false;
    }
    return true;
}

}  // namespace

std::string ParameterService::GetParameters(const P<DTMContext>& ctx, const std::string& path, int32_t flags) {
    flags_ = flags;
    auto& context = com::Deref(ctx);
    auto doc = std::make_shared<xml::Document>();
    auto parameter = NewFdtDocument(*doc, "DtmParameter");
    auto set = doc->CreateElement("ParameterSet");
    parameter->AppendChild(set);

    for (const auto& el : Scope(context, path)) {
        const std::string name = el->Name();
        if (IsRecordHeader(name)) continue;
        AppendDtmVariable(*doc, set, name, [&](const P<xml::Element>& node) { el->WriteToDtmVariable(node, ctx); },
                          "ParameterService-GetParameters");
    }
    return doc->Xml();
}

bool ParameterService::SetParameters(const std::string& document, const P<DTMContext>& ctx,
                                     const std::string& path, int32_t flags) {
    flags_ = flags;
    auto& context = com::Deref(ctx);
    auto& params = com::Deref(context.Parameters());

    xml::Document doc;
    if (!doc.LoadXML(document)) return false;
    auto root = doc.DocumentElement();
    if (!root || root->Name() != "FDT") return false;
    const auto nodes = root->SelectNodes("//" + kVariableNode);

    params.BeginSetParameters();
    bool anyTaken = false;
    std::vector<std::pair<P<xml::Element>, El>> taken;
    std::vector<std::pair<P<xml::Element>, El>> refused;
    try {
        const NodeOwners owners(Scope(context, path));
        // The unit elements first, each as its change made offline, so that
        // every other node finds its element in the unit the document gives.
        const auto units = UnitElements(params, ctx);
        for (const bool unitNodes : {true, false}) {
            for (const auto& node : nodes) {
                const Variant name = node->GetAttribute("name");
                if (!name.IsString()) continue;
                El owner = owners.OwnerOf(name.StrRef());
                if ((owner && units.contains(owner.get())) != unitNodes) continue;
                const bool took = owner && (unitNodes ? TakeUnitNode(params, owner, node, ctx)
                                                      : owner->ReadFromDtmVariable(node, ctx));
                if (took) {
                    anyTaken = true;
                    taken.emplace_back(node, owner);
                } else {
                    refused.emplace_back(node, owner);
                }
            }
        }
        // A node may need what another node of the same document brings: a
        // value in a unit whose text the document itself defines is known
        // only once the data set has worked that text out, and a value in
        // another unit than its element's waits for the unit the document
        // may give the element's block. So once the data set has worked the
        // document out, the refused nodes are tried again, and so are the
        // nodes whose element has since taken another unit.
        // A unit node is taken or refused once: its block has judged it.
        const auto retried = [&](const auto& entry) { return entry.second && !units.contains(entry.second.get()); };
        const bool retry = std::any_of(refused.begin(), refused.end(), retried);
        if (retry) {
            std::vector<int32_t> unitsTaken;
            for (const auto& entry : taken) unitsTaken.push_back(entry.second->TransientUnit());
            if (auto model = params.DataModel()) model->DataSetChanged(ctx);
            for (size_t i = 0; i < taken.size(); ++i)
                if (taken[i].second->TransientUnit() != unitsTaken[i]) refused.push_back(taken[i]);
            struct WorkedOut {
                Parameters& params;
                explicit WorkedOut(Parameters& p) : params(p) { params.DocumentWorkedOut(true); }
                ~WorkedOut() { params.DocumentWorkedOut(false); }
            } workedOut(params);
            const size_t before = refused.size();
            std::erase_if(refused, [&](const auto& entry) {
                return retried(entry) && entry.second->ReadFromDtmVariable(entry.first, ctx);
            });
            anyTaken = anyTaken || refused.size() < before;
        }
    } catch (...) {
        params.EndSetParameters();
        throw;
    }
    params.EndSetParameters();
    // The frame hears which elements did not take their values (never the
    // values: a node may carry a secret).
    for (const auto& entry : refused)
        if (entry.second) context.ReportError("Value refused at " + entry.second->Name());
    // Only a document taken whole is taken: a value dropped is not answered True.
    return anyTaken && refused.empty();
}

}  // namespace platform::rt
