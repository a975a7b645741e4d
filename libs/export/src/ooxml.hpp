#pragma once
// The namespace and relationship-type names of the Office Open XML packages (ECMA-376,
// transitional), VML and Dublin Core, written in full as the readers expect them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace folium_export::ooxml {

inline constexpr std::string_view kDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";

inline constexpr std::string_view kWordMain =
    "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr std::string_view kRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kWordDrawing =
    "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
inline constexpr std::string_view kDrawingMain =
    "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr std::string_view kDrawingPicture =
    "http://schemas.openxmlformats.org/drawingml/2006/picture";
inline constexpr std::string_view kDrawingTable =
    "http://schemas.openxmlformats.org/drawingml/2006/table";
inline constexpr std::string_view kPresentationMain =
    "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr std::string_view kContentTypes =
    "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr std::string_view kPackageRelationships =
    "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr std::string_view kCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/metadata/core-properties";
inline constexpr std::string_view kVml = "urn:schemas-microsoft-com:vml";
inline constexpr std::string_view kWordVml = "urn:schemas-microsoft-com:office:word";
inline constexpr std::string_view kDublinCore = "http://purl.org/dc/elements/1.1/";

inline constexpr std::string_view kRelCoreProperties =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// A relationship type of the officeDocument family, such as "styles" or "image".
inline std::string rel(std::string_view name) {
  std::string out(kRelationships);
  out += '/';
  out += name;
  return out;
}

inline std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The core properties part: the title is the only property written.
inline std::string core_xml(std::string_view escaped_title) {
  std::string s(kDeclaration);
  s += "<cp:coreProperties xmlns:cp=\"";
  s += kCoreProperties;
  s += "\" xmlns:dc=\"";
  s += kDublinCore;
  s += "\"><dc:title>";
  s += escaped_title;
  s += "</dc:title></cp:coreProperties>";
  return s;
}

// The start of a package's content types: the declaration, the open Types element and the
// defaults every package here has (relationships, XML, and PNG and JPEG pictures named .png
// and .jpg); the writer adds its own and closes the element.
inline std::string content_types_start() {
  std::string s(kDeclaration);
  s += "<Types xmlns=\"";
  s += kContentTypes;
  s += "\"><Default Extension=\"rels\" "
       "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
       "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Default Extension=\"png\" "
       "ContentType=\"image/png\"/><Default Extension=\"jpg\" ContentType=\"image/jpeg\"/>";
  return s;
}

// Appends one relationship to the relationships of a part: its id, the full name of its type
// (`rel` gives those of the officeDocument family) and its target, each written as given.
inline void add_relationship(std::string& relationships, std::string_view id,
                             std::string_view type, std::string_view target) {
  relationships += "<Relationship Id=\"";
  relationships += id;
  relationships += "\" Type=\"";
  relationships += type;
  relationships += "\" Target=\"";
  relationships += target;
  relationships += "\"/>";
}

// A relationships part holding `relationships`, as `add_relationship` writes them.
inline std::string relationships_part(std::string_view relationships) {
  std::string s(kDeclaration);
  s += "<Relationships xmlns=\"";
  s += kPackageRelationships;
  s += "\">";
  s += relationships;
  s += "</Relationships>";
  return s;
}

// The package's own relationships: its main part and the core properties.
inline std::string package_rels(std::string_view main_part) {
  std::string relationships;
  add_relationship(relationships, "rId1", rel("officeDocument"), main_part);
  add_relationship(relationships, "rId2", kRelCoreProperties, "docProps/core.xml");
  return relationships_part(relationships);
}

}  // namespace folium_export::ooxml
