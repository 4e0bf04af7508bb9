// The search page: reads the choices, asks /api/search, shows the answer.
// The address bar holds the query and the choices (/?q=casă&diacritics=sedila),
// so that a result can be shared and the browser's history walks back
// through the searches. No framework; the answers are written with
// textContent only, never as HTML.
"use strict";

(function () {
  const TYPING_PAUSE_MS = 450;
  const PAGE_DEFAULTS = { diacritics: "comma", source: "", definitions: false };

  const form = document.getElementById("search-form");
  const input = document.getElementById("q");
  const source = document.getElementById("source");
  const definitions = document.getElementById("definitions");
  const results = document.getElementById("results");
  const diacriticRadios = Array.from(document.querySelectorAll('input[name="diacritics"]'));

  let typingTimer = null;
  let latestRequest = 0;
  let loadedDictionaryForm = null;

  function choices() {
    const checked = diacriticRadios.find((radio) => radio.checked);
    return {
      q: input.value,
      diacritics: checked ? checked.value : PAGE_DEFAULTS.diacritics,
      source: source.value,
      definitions: definitions.checked,
    };
  }

  function showChoices(state) {
    input.value = state.q;
    for (const radio of diacriticRadios) radio.checked = radio.value === state.diacritics;
    definitions.checked = state.definitions;
    source.dataset.wanted = state.source;
    source.value = state.source;
  }

  function stateFromAddress() {
    const params = new URLSearchParams(window.location.search);
    const diacritics = params.get("diacritics");
    return {
      q: params.get("q") || "",
      diacritics: diacritics === "sedila" || diacritics === "comma" ? diacritics : PAGE_DEFAULTS.diacritics,
      source: params.get("source") || "",
      definitions: params.get("definitions") === "1",
    };
  }

  // The page's address for a state: only what differs from the defaults.
  function addressFor(state) {
    const params = new URLSearchParams();
    if (state.q) params.set("q", state.q);
    if (state.diacritics !== PAGE_DEFAULTS.diacritics) params.set("diacritics", state.diacritics);
    if (state.source) params.set("source", state.source);
    if (state.definitions) params.set("definitions", "1");
    const query = params.toString();
    return query ? "/?" + query : "/";
  }

  function apiAddress(state, similar) {
    const params = new URLSearchParams({ q: state.q, diacritics: state.diacritics });
    if (state.source) params.set("source", state.source);
    if (state.definitions) params.set("definitions", "1");
    if (similar) params.set("similar", "1");
    return "/api/search?" + params.toString();
  }

  function element(tag, className, text) {
    const made = document.createElement(tag);
    if (className) made.className = className;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  // A definition as the component formats it, its first word (the headword,
  // up to the first comma or space) in bold.
  function definitionParagraph(text) {
    const paragraph = element("p", "definition");
    const match = /^[^\s,]+/u.exec(text);
    if (match) {
      paragraph.appendChild(element("b", "", match[0]));
      paragraph.appendChild(document.createTextNode(text.slice(match[0].length)));
    } else {
      paragraph.textContent = text;
    }
    return paragraph;
  }

  // Definitions in their order; after each run of one dictionary, its name.
  function showDefinitions(items) {
    results.replaceChildren();
    results.appendChild(element("p", "count", items.length === 1 ? "o definiție" : items.length + " definiții"));
    let entry = null;
    items.forEach((item, index) => {
      if (!entry) entry = element("article", "entry");
      entry.appendChild(definitionParagraph(item.text));
      const next = items[index + 1];
      if (!next || next.source_id !== item.source_id) {
        entry.appendChild(element("p", "source", item.source_name));
        results.appendChild(entry);
        entry = null;
      }
    });
  }

  function showMessage(text) {
    results.replaceChildren(element("p", "message", text));
  }

  // The headwords of the approximate look-up, each a link to its search.
  function showSuggestions(message, items, state) {
    showMessage(message);
    const words = [];
    for (const item of items) {
      const match = /^[^\s,]+/u.exec(item.text);
      const word = match ? match[0].toLocaleLowerCase("ro") : "";
      if (word && !words.includes(word)) words.push(word);
    }
    if (words.length === 0) return;
    const paragraph = element("p", "suggestions", "Poate ați căutat: ");
    for (const word of words) {
      const link = element("a", "", word);
      link.href = addressFor(Object.assign({}, state, { q: word }));
      link.addEventListener("click", (event) => {
        if (event.ctrlKey || event.metaKey || event.shiftKey || event.button !== 0) return;
        event.preventDefault();
        const next = Object.assign({}, state, { q: word });
        showChoices(next);
        search(next, "push");
      });
      paragraph.appendChild(link);
    }
    results.appendChild(paragraph);
  }

  async function fetchRecord(address) {
    const response = await fetch(address, { headers: { Accept: "application/json" } });
    const record = await response.json();
    if (!response.ok && !record.outcome) throw new Error(record.message || "HTTP " + response.status);
    return record;
  }

  // history: "push" a new entry, "replace" the current one, or "none" (the
  // browser moved through its history itself).
  async function search(state, history) {
    window.clearTimeout(typingTimer);
    if (history === "push" && addressFor(state) !== window.location.pathname + window.location.search) {
      window.history.pushState(state, "", addressFor(state));
    } else if (history === "replace") {
      window.history.replaceState(state, "", addressFor(state));
    }
    document.title = state.q ? state.q + " — Dicționar ORZU" : "Dicționar ORZU";
    const request = ++latestRequest;
    if (!state.q.trim()) {
      results.replaceChildren();
      results.dataset.query = state.q;
      return;
    }
    results.setAttribute("aria-busy", "true");
    try {
      const record = await fetchRecord(apiAddress(state, false));
      if (request !== latestRequest) return;
      if (record.outcome === "found") {
        showDefinitions(record.items);
      } else if (record.outcome === "nothing_found" && !state.definitions) {
        const similar = await fetchRecord(apiAddress(state, true));
        if (request !== latestRequest) return;
        showSuggestions(record.answer, similar.outcome === "found" ? similar.items : [], state);
      } else {
        showMessage(record.answer || record.error || "Cererea nu a primit răspuns.");
      }
    } catch (error) {
      if (request === latestRequest) showMessage("Serverul nu a putut răspunde: " + error.message);
    } finally {
      // Which query the results show, once they show it all.
      if (request === latestRequest) {
        results.dataset.query = state.q;
        results.removeAttribute("aria-busy");
      }
    }
  }

  // The dictionaries' names are written in the chosen form of ș and ț.
  async function loadDictionaries(diacritics) {
    if (loadedDictionaryForm === diacritics) return;
    loadedDictionaryForm = diacritics;
    try {
      const record = await fetchRecord("/api/dictionaries?diacritics=" + encodeURIComponent(diacritics));
      const wanted = source.dataset.wanted !== undefined ? source.dataset.wanted : source.value;
      source.replaceChildren(element("option", "", "Toate dicționarele"));
      source.firstChild.value = "";
      for (const dictionary of record.items || []) {
        const option = element("option", "", dictionary.shortname + " — " + dictionary.name);
        option.value = String(dictionary.id);
        source.appendChild(option);
      }
      source.value = wanted;
      if (source.value !== wanted) source.value = "";
    } catch (error) {
      loadedDictionaryForm = null;
    }
  }

  form.addEventListener("submit", (event) => {
    event.preventDefault();
    search(choices(), "push");
  });
  input.addEventListener("input", () => {
    window.clearTimeout(typingTimer);
    typingTimer = window.setTimeout(() => search(choices(), "replace"), TYPING_PAUSE_MS);
  });
  for (const radio of diacriticRadios) {
    radio.addEventListener("change", () => {
      source.dataset.wanted = source.value;
      loadDictionaries(choices().diacritics);
      search(choices(), "push");
    });
  }
  source.addEventListener("change", () => {
    source.dataset.wanted = source.value;
    search(choices(), "push");
  });
  definitions.addEventListener("change", () => search(choices(), "push"));
  window.addEventListener("popstate", () => {
    const state = stateFromAddress();
    showChoices(state);
    loadDictionaries(state.diacritics);
    search(state, "none");
  });

  const initial = stateFromAddress();
  showChoices(initial);
  loadDictionaries(initial.diacritics);
  search(initial, "none");
})();
