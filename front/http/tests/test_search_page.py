"""The search page in a real browser: headless Chromium through Selenium.
A user types, presses Enter, follows a suggestion, goes back, switches the
form of ș and ț, picks a dictionary and searches inside definitions; the
browser's console stays free of errors. ORZU_SCREENSHOT, when set, names
the PNG the test leaves of the page with an answer."""

import os
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import Select, WebDriverWait

from serving import Server

DICTIONARY = os.environ["ORZU_TEST_DICTIONARY"]
# Each wait ends as soon as its condition holds; the bound is generous
# because the test command runs this beside other tests on as few as two
# cores, where Chromium can be slow to start and to lay out.
WAIT_SECONDS = 30


def browser(width=1000, height=900):
    options = webdriver.ChromeOptions()
    options.binary_location = os.environ.get("ORZU_CHROMIUM", "/usr/bin/chromium")
    for argument in ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--disable-extensions", "--no-first-run", "--lang=ro",
                     "--window-size=%d,%d" % (width, height)]:
        options.add_argument(argument)
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    service = Service(os.environ.get("ORZU_CHROMEDRIVER", "/usr/bin/chromedriver"))
    return webdriver.Chrome(service=service, options=options)


class SearchPageInChromium(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = Server("--db", DICTIONARY)
        cls.driver = browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.server.stop()

    def setUp(self):
        self.driver.get(self.server.url + "/")
        self.box = self.driver.find_element(By.ID, "q")

    def wait_for(self, condition):
        return WebDriverWait(self.driver, WAIT_SECONDS).until(condition)

    def search(self, text):
        """Types text in the box, presses Enter, waits for the answer."""
        self.box.clear()
        self.box.send_keys(text, Keys.ENTER)
        self.wait_for(lambda d: self.address_query() == text)
        self.wait_until_answered(text)

    def wait_until_answered(self, text):
        """Until the results show the whole answer for text."""
        def answered(driver):
            results = driver.find_element(By.ID, "results")
            return results.get_attribute("aria-busy") is None and results.get_attribute("data-query") == text
        self.wait_for(answered)

    def address_query(self):
        query = urllib.parse.urlparse(self.driver.current_url).query
        return urllib.parse.parse_qs(query).get("q", [""])[0]

    def definitions(self):
        return [p.text for p in self.driver.find_elements(By.CSS_SELECTOR, "#results .definition")]

    def sources(self):
        return [p.text for p in self.driver.find_elements(By.CSS_SELECTOR, "#results .entry .source")]

    def test_words_with_and_without_diacritics(self):
        self.assertEqual(self.driver.find_element(By.TAG_NAME, "html").get_attribute("lang"), "ro")
        self.search("casă")
        found = self.definitions()
        self.assertTrue(found[0].startswith("CASĂ, case, 1. Clădire în care locuiesc oameni."), found)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#results .definition b").text, "CASĂ")
        self.assertIn("Dicționarul Velmora al limbii române", self.sources())
        self.search("casa")
        self.assertEqual(self.definitions(), found)
        if os.environ.get("ORZU_SCREENSHOT"):
            self.driver.save_screenshot(os.environ["ORZU_SCREENSHOT"])

    def test_a_suggestion_is_a_link_and_back_returns(self):
        self.search("cxsă")
        self.assertIn("nu a fost găsit", self.driver.find_element(By.ID, "results").text)
        link = self.wait_for(expected_conditions.element_to_be_clickable(
            (By.CSS_SELECTOR, "#results .suggestions a")))
        self.assertEqual(link.text, "casă")
        link.click()
        self.wait_for(lambda d: self.address_query() == "casă")
        self.wait_for(lambda d: self.definitions())
        self.assertTrue(self.definitions()[0].startswith("CASĂ"))
        self.driver.back()
        self.wait_for(lambda d: self.address_query() == "cxsă")
        self.wait_for(lambda d: d.find_elements(By.CSS_SELECTOR, "#results .suggestions a"))
        self.assertEqual(self.box.get_attribute("value"), "cxsă")

    def test_the_form_of_s_and_t_the_dictionary_and_the_definitions(self):
        self.search("casă")
        self.assertIn("Locuința cuiva", " ".join(self.definitions()))
        self.driver.find_element(By.CSS_SELECTOR, 'input[name="diacritics"][value="sedila"]').click()
        self.wait_for(lambda d: "Locuinţa cuiva" in " ".join(self.definitions()))
        self.assertIn("diacritics=sedila", self.driver.current_url)

        choice = Select(self.driver.find_element(By.ID, "source"))
        self.wait_for(lambda d: len(choice.options) > 1)
        choice.select_by_value("2")
        self.wait_for(lambda d: set(self.sources()) == {"Dicţionar şcolar ilustrat"})

        choice.select_by_value("")
        self.driver.find_element(By.ID, "definitions").click()
        self.search("oameni")
        self.assertTrue(any("locuiesc oameni" in text for text in self.definitions()))

    def test_typing_searches_after_a_pause_and_the_keyboard_reaches_everything(self):
        self.box.send_keys("masă")
        self.wait_for(lambda d: self.address_query() == "masă")
        self.wait_until_answered("masă")
        self.assertTrue(self.definitions())
        reached = set()
        for _ in range(8):
            self.driver.switch_to.active_element.send_keys(Keys.TAB)
            active = self.driver.switch_to.active_element
            reached.add(active.get_attribute("id") or active.get_attribute("value") or active.tag_name)
        self.assertTrue({"source", "definitions", "comma"} <= reached, reached)

    def test_an_address_with_a_query_opens_on_its_answer(self):
        self.driver.get(self.server.url + "/?q=" + urllib.parse.quote("case") + "&diacritics=sedila")
        self.wait_for(lambda d: self.definitions())
        self.assertEqual(self.driver.find_element(By.ID, "q").get_attribute("value"), "case")
        self.assertTrue(self.driver.find_element(
            By.CSS_SELECTOR, 'input[name="diacritics"][value="sedila"]').is_selected())

    def test_nothing_is_logged_as_an_error(self):
        self.search("casă")
        self.search("zzzz")
        errors = [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(errors, [])


class SearchPageOnAPhone(unittest.TestCase):
    def test_the_page_fits_a_narrow_screen(self):
        server = Server("--db", DICTIONARY)
        driver = browser(390, 844)
        try:
            driver.get(server.url + "/?q=" + urllib.parse.quote("casă"))
            WebDriverWait(driver, WAIT_SECONDS).until(
                lambda d: d.find_elements(By.CSS_SELECTOR, "#results .definition"))
            width = driver.execute_script("return document.documentElement.scrollWidth")
            viewport = driver.execute_script("return window.innerWidth")
            self.assertLessEqual(width, viewport)
        finally:
            driver.quit()
            server.stop()


if __name__ == "__main__":
    unittest.main()
