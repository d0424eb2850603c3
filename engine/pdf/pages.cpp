// SPDX-License-Identifier: Apache-2.0
// Pages: one content stream placing the page's snippets (pictures first)
// and one page object with its boxes, annotations and resources.
#include "format.h"
#include "production.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace kordoc::pdf {

namespace {

// Halves upward: floor(value + 0.5), printed as an integer.
long long rounded(double v)
{
    // Ties go up, including negative ones: 2.5 gives 3 and -2.5 gives -2.
    double r = std::floor(v + 0.5);
    // Written negated so that NaN fails the test too; NaN and values beyond long long's range give
    // 0 instead of an undefined conversion.
    if (!(r > -9.2e18 && r < 9.2e18))
        return 0;
    return static_cast<long long>(r);
}

// Zero, negative ids and ids above maxPlannedId are never placed or named.
bool placeable(std::int32_t id) { return id > 0 && static_cast<std::uint32_t>(id) <= maxPlannedId; }

}  // namespace

void Production::appendPageattrs(std::string &text, const std::vector<sim::PageAttr> &attrs)
{
    static const Template media(" /MediaBox [ %0.2f %0.2f %0.2f %0.2f ]");
    static const Template crop(" /CropBox [ %0.2f %0.2f %0.2f %0.2f ]");
    // Box values are multiplied by 72, so a coordinate of 8.5 prints as 612.00.
    for (const sim::PageAttr &a : attrs) {
        // Ex attributes go into the page dictionary as written, after a blank.
        if (a.kind == sim::PageAttr::Kind::Ex) {
            text += ' ';
            text += a.text;
            continue;
        }
        (a.kind == sim::PageAttr::Kind::Paper ? media : crop)
            .fill(text, {a.box[0] * 72, a.box[1] * 72, a.box[2] * 72, a.box[3] * 72});
    }
}

std::string Production::pageattrs(const std::vector<sim::PageAttr> &attrs)
{
    std::string text;
    appendPageattrs(text, attrs);
    return text;
}

// With numbered forms, the page's own slice [pageFirstNumbered_[p], pageFirstNumbered_[p+1]) is
// searched for a form of this snippet, and its object is numberedStart_+k+1; otherwise the
// snippet's shared object, snippetsStart_+id, e.g. 100+7 = 107.
std::uint32_t Production::formObject(std::size_t p, std::int32_t id) const
{
    if (!numberedForms_.empty())
        for (std::uint32_t k = pageFirstNumbered_[p]; k < pageFirstNumbered_[p + 1]; ++k)
            if (doc_.snippets()[numberedForms_[k].position].id == static_cast<std::uint32_t>(id))
                return numberedStart_ + k + 1;
    return snippetsStart_ + static_cast<std::uint32_t>(id);
}

// Each snippet with an object once: a key stands once in a dictionary,
// however often the page places the snippet.
void Production::appendPageresources(std::string &text, std::size_t p, NamedOnce &named) const
{
    static const Template snippet("\n\t/Snip% % 0 R ");
    text += "\n\t/XObject << ";
    const auto &ids = doc_.pages()[p].ids;
    auto name = [&](std::int32_t id) {
        // The same test as in writeContents, so a page names exactly the snippets its content
        // stream draws.
        if (placeable(id) && (allMade_ || made(id)))
            snippet.fill(text, {id, formObject(p, id)});
    };
    // Most pages name a few snippets: each is looked for among the ones
    // before it. A page of many marks them off in a sorted list.
    constexpr std::size_t few = 16;
    // At sixteen ids the scan costs at most 120 comparisons.
    if (ids.size() <= few) {
        for (auto id = ids.begin(); id != ids.end(); ++id)
            if (std::find(ids.begin(), id, *id) == id)
                name(*id);
    } else {
        // named lives in the batch's scratch, so its vectors keep their room from page to page;
        // ids are still named in page order, as on the small path: ids 5,3,5 give the sorted list
        // [3,5] and name 5 then 3.
        named.ids.assign(ids.begin(), ids.end());
        std::sort(named.ids.begin(), named.ids.end());
        named.ids.erase(std::unique(named.ids.begin(), named.ids.end()), named.ids.end());
        named.written.assign(named.ids.size(), 0);
        for (std::int32_t id : ids) {
            const auto k = std::lower_bound(named.ids.begin(), named.ids.end(), id) - named.ids.begin();
            if (!std::exchange(named.written[static_cast<std::size_t>(k)], 1))
                name(id);
        }
    }
    // Object 4 is the shared ProcSet.
    text += "\n\t\t>>\n\n\t/ProcSet 4 0 R";
}

void Production::writeContents()
{
    struct Scratch {
        std::string images, texts;
    };
    const auto &pages = doc_.pages();
    inBatches<Scratch>(
        pages.size(), smallObjects, opt_.background,
        [this, &pages](std::size_t p, Batch &batch, Scratch &scratch) {
            static const Template text(" q /Snip% Do Q\n");
            static const Template image(" q % 0 0 % % % cm /Snip% Do Q\n");
            static const Template head("<<\n/Length %\n>>\nstream\n");
            scratch.images.clear();
            scratch.texts.clear();
            // k counts the placed snippets, one line each; /Length adds one byte per line for the
            // CR that the encoded stream puts before each line feed.
            std::uint64_t k = 0;
            for (std::int32_t id : pages[p].ids) {
                if (!placeable(id) || !(allMade_ || made(id)))
                    continue;
                ++k;
                // A snippet without an image record is drawn as it is; a picture gets a cm matrix
                // of its width and height times their scales and its offset, e.g. width 200 at
                // scale 0.5 gives 100.
                auto it = imageById_.find(static_cast<std::uint32_t>(id));
                if (it == imageById_.end()) {
                    text.fill(scratch.texts, {id});
                    continue;
                }
                const ImageRecord &r = images_[it->second];
                image.fill(scratch.images,
                           {rounded(r.width * r.scale[0]), rounded(r.height * r.scale[3]), rounded(r.e), rounded(r.f), id});
            }
            // Page p's content object is contentsStart_+p+1: page 0 gets contentsStart_+1, the
            // number /Contents names in writePages.
            batch.begin(contentsStart_ + static_cast<std::uint32_t>(p) + 1);
            head.fillEncoded(batch.bytes, {scratch.images.size() + scratch.texts.size() + k});
            // Pictures are appended before texts, so they are painted first and text lands over
            // them.
            appendEncoded(batch.bytes, scratch.images);
            appendEncoded(batch.bytes, scratch.texts);
            batch.bytes += "\r\nendstream\r\nendobj\r\n";
        },
        // The contents pass's mark and the writer's.
        [this](Batch &batch) { writeBatch(batch, "----"); });
}

void Production::writePages()
{
    struct Scratch {
        std::string attrs, refs, resources;
        NamedOnce named;
    };
    const auto &pages = doc_.pages();
    // A page names all its annotations: the more it has, the fewer pages
    // go in a batch.
    inWeighedBatches<Scratch>(
        pages.size(), smallObjects, [this](std::size_t p) { return 1 + annotationsOnPage(p); }, opt_.background,
        [this, &pages](std::size_t p, Batch &batch, Scratch &scratch) {
            static const Template ref("% 0 R ");
            static const Template page(
                "<</Type /Page % /Parent 3 0 R \n/Annots [ % ] /Resources \n\t<< % \n\t>>\n \t  /Contents % 0 R >> "
                "\nendobj\n");
            scratch.refs.clear();
            // A page's first annotation number is annotStart_+1 plus the annotations of the pages
            // before it; a kept annotation uses objects() numbers and any other one, so the count
            // steps over each annotation's extra objects.
            std::uint32_t number = annotStart_ + 1 + pageFirstAnnotation_[p];
            for (std::int32_t id : pages[p].ids) {
                // An id without an extraction adds no annotations.
                const Extraction *x = extraction(id);
                for (std::uint32_t k = 0; x && k < x->annotations; ++k) {
                    ref.fill(scratch.refs, {number});
                    const AnnotationEntry &e = annotationEntries_[x->firstAnnotation + k];
                    number += e.kept() ? keptAnnotations_[e.index()].objects() : 1;
                }
            }
            scratch.attrs.clear();
            appendPageattrs(scratch.attrs, pages[p].attrs);
            scratch.resources.clear();
            appendPageresources(scratch.resources, p, scratch.named);
            batch.begin(pagesStart_ + static_cast<std::uint32_t>(p) + 1);
            page.fillEncoded(batch.bytes, {scratch.attrs, scratch.refs, scratch.resources,
                                           contentsStart_ + static_cast<std::uint32_t>(p) + 1});
        },
        // The page pass's mark and the writer's.
        [this](Batch &batch) { writeBatch(batch, "----"); });
}

}  // namespace kordoc::pdf
