#include "folium/organize/error.hpp"

#include "folium/organize/outline_error.hpp"

namespace folium_organize {

std::string OrganizeError::message() const {
  switch (kind) {
    case Kind::NoPageTree:
      return "the document has no page tree";
    case Kind::NoSuchPage:
      return "page " + std::to_string(page + 1) + " does not exist";
    case Kind::LastPage:
      return "a document must keep at least one page";
    case Kind::BadBox:
    case Kind::Invalid:
      return text;
    case Kind::Cos:
      return cos.message();
  }
  return text;
}

namespace outline {

std::string OutlineError::message() const {
  switch (kind) {
    case Kind::NoSuchBookmark: {
      std::string shown = "[";
      for (std::size_t i = 0; i < path.size(); ++i) {
        if (i) shown += ", ";
        shown += std::to_string(path[i]);
      }
      return "there is no bookmark at " + shown + "]";
    }
    case Kind::MoveIntoItself:
      return "a bookmark cannot be moved inside itself";
    case Kind::EmptyTitle:
      return "the title must not be empty";
    case Kind::NoHeadings:
      return "this document has no tagged headings to make bookmarks from";
    case Kind::Organize:
      return organize.message();
    case Kind::Cos:
      return cos.message();
  }
  return {};
}

}  // namespace outline
}  // namespace folium_organize
