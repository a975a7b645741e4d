#pragma once
// The session's reads, each after the read gate (reads.hpp; tests set it among the faults):
// a summary the gate fails gives the gate's error, a partial summary gives nothing, and a
// link or signature list throws, as a reader that fails does.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "folium/engine/reads.hpp"

namespace folium_engine::gated {

// The gate's answer for one read: an error fails it.
std::optional<folium_render::OpenError> ask(const ReadGate& gate, ReadKind kind,
                                            const std::optional<std::string>& password,
                                            std::stop_token stop = {});

std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> summary(
    const ReadGate& gate, const Buffer& bytes, const std::optional<std::string>& password,
    const Store* store, folium_render::inspect::FontsReading* later);

std::expected<folium_render::inspect::DocInfo, folium_render::OpenError> summary_leaving_parts(
    const ReadGate& gate, const Buffer& bytes, const std::optional<std::string>& password,
    const Store* store, folium_render::inspect::FontsReading* later,
    folium_render::inspect::PartsReading* parts);

std::optional<folium_render::inspect::DocInfo> pages_again(
    const ReadGate& gate, const Buffer& bytes, const std::optional<std::string>& password,
    const folium_render::inspect::DocInfo& previous,
    const std::vector<folium_render::inspect::ChangedPage>& changed);

std::vector<folium_annot::links::LinkItem> links(const ReadGate& gate, const Store& store);

std::vector<folium_sign::pdf::SignatureInfo> signatures(const ReadGate& gate, const Store& store,
                                                        const Buffer& bytes,
                                                        const folium_sign::pdf::TrustStore& trust,
                                                        folium_sign::pdf::DigestCache& digests);

// A later reading that asks the gate as it begins; one the gate fails gives nothing.
folium_render::inspect::FontsReading fonts_reading(const ReadGate& gate,
                                                   folium_render::inspect::FontsReading reading,
                                                   const std::optional<std::string>& password);
folium_render::inspect::PartsReading parts_reading(const ReadGate& gate,
                                                   folium_render::inspect::PartsReading reading,
                                                   const std::optional<std::string>& password);

}  // namespace folium_engine::gated
